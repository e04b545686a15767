/*
 * Builds PNG, JPEG, PVR, LZO-packed and alpha-mask images in memory for texture tests, and moves
 * bytes to and from disk. PNG and JPEG go through libpng and libjpeg, while the other formats are
 * laid out by hand, low byte first, at fixed offsets. Each writer returns a buffer of its own,
 * which a test can pass to WriteFile. The lengths stated in a PVR header or after an LZO stream
 * can be given apart from the data, so a test can make them disagree.
 */
#include "tests/support/TextureFixtures.h"

#include "core/diag/Logger.h"
#include "graphics/texture/NameImage.h"

#include <cstdio>
#include <jpeglib.h>
#include <lzo/lzo1x.h>
#include <png.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kx::test {

namespace {

// libpng calls this for each piece of output; the io pointer is the vector that WritePng gave to
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Overwrites four bytes that must already exist, low byte first: 0x01485041 is stored as 41 50 48
// 01.
void PutLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

} // namespace

Bytes WritePng(const PngShape& shape)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks set, libpng reports a failure by jumping back here, where it becomes
    // an exception.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("png write failed");
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, shape.width, shape.height, shape.bitDepth, shape.colorType,
                 shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Only whole triples count: 7 palette bytes give two colours and the last byte is dropped.
    for (size_t i = 0; i + 2 < shape.palette.size(); i += 3)
        palette.push_back({shape.palette[i], shape.palette[i + 1], shape.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!shape.transparency.empty())
        png_set_tRNS(png, info, shape.transparency.data(), int(shape.transparency.size()), nullptr);
    // Writes the chunks ahead of the pixels, so the palette and transparency have to be set by
    // now.
    png_write_info(png, info);
    // The stride comes from the data, not from width and depth, so packed formats need no case of
    // their own: 32 bytes over 4 rows gives 8 a row.
    const size_t rowBytes = shape.rows.size() / shape.height;
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < shape.height; ++y)
        rows.push_back(const_cast<png_bytep>(shape.rows.data() + y * rowBytes));
    // Takes all rows at once because it makes the Adam7 passes itself when the image is
    // interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes WriteJpeg(uint32_t width, uint32_t height, int components, const Bytes& pixels, int quality, bool ycck)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one with malloc and enlarges it as needed, which is
    // why it is released with free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 4 ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Picks its defaults from in_color_space, so that is set first; it also resets the stored
    // colour space and the quality, so those are set after it.
    jpeg_set_defaults(&cinfo);
    if (ycck)
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the source
    // row.
    while (cinfo.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The header is 52 bytes with height ahead of width; fields not set here stay zero. The pixel data
// starts right behind it, whatever dataLength says.
Bytes WritePvr(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& data, uint32_t dataLength)
{
    Bytes out(52, 0);
    PutLE32(out, 0, 52);
    PutLE32(out, 4, height);
    PutLE32(out, 8, width);
    PutLE32(out, 12, 0);
    PutLE32(out, 16, pixelType);
    PutLE32(out, 20, dataLength);
    out[44] = 'P';
    out[45] = 'V';
    out[46] = 'R';
    out[47] = '!';
    out.resize(52 + data.size());
    std::copy(data.begin(), data.end(), out.begin() + 52);
    return out;
}

Bytes WritePvr(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& data)
{
    return WritePvr(width, height, pixelType, data, uint32_t(data.size()));
}

Bytes PackLzo(const Bytes& bytes, uint32_t statedLength)
{
    if (lzo_init() != LZO_E_OK)
        throw std::runtime_error("lzo_init");
    // Room for LZO's worst case on data that does not compress (size / 16 + 64 + 3), plus the 8
    // trailing bytes: 1600 bytes of input reserve 1775.
    Bytes out(bytes.size() + bytes.size() / 16 + 64 + 3 + 8);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packed = 0;
    lzo1x_1_compress(bytes.data(), bytes.size(), out.data(), &packed, work.data());
    out.resize(packed + 8, 0);
    PutLE32(out, packed + 4, statedLength);
    return out;
}

Bytes PackLzo(const Bytes& bytes) { return PackLzo(bytes, uint32_t(bytes.size())); }

// Writes in place without growing out, which must reach at + 8 + text.size(). Bytes 6 and 7 are
// left as they were, and capacity is recorded but not compared with the text.
void PutName(Bytes& out, size_t at, std::string_view text, uint16_t capacity)
{
    const uint16_t hash = kx::graphics::HashNameText(text);
    out[at] = uint8_t(text.size());
    out[at + 1] = uint8_t(text.size() >> 8);
    out[at + 2] = uint8_t(capacity);
    out[at + 3] = uint8_t(capacity >> 8);
    out[at + 4] = uint8_t(hash);
    out[at + 5] = uint8_t(hash >> 8);
    std::copy(text.begin(), text.end(), out.begin() + ptrdiff_t(at + 8));
}

Bytes WriteAlphaMasks(std::vector<AlphaMaskShape> masks)
{
    std::sort(masks.begin(), masks.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // An 8-byte header, then 112 bytes per entry: the name takes 8 + 88 = 96, so the mask's own
    // fields start at 96.
    Bytes out(8 + 112 * masks.size(), 0);
    PutLE32(out, 0, 0x01485041);
    PutLE32(out, 4, uint32_t(masks.size()));
    for (size_t i = 0; i < masks.size(); ++i) {
        const AlphaMaskShape& m = masks[i];
        const size_t at = 8 + 112 * i;
        PutName(out, at, m.name);
        out[at + 96] = uint8_t(m.width);
        out[at + 97] = uint8_t(m.width >> 8);
        out[at + 98] = uint8_t(m.height);
        out[at + 99] = uint8_t(m.height >> 8);
        // The current end of the buffer is where this mask's runs will go, so offset and length
        // are stored before the runs are appended. With two masks the table ends at 232; if the
        // first has 3 runs, it gets offset 232 and length 6, and the second gets offset 238.
        PutLE32(out, at + 100, uint32_t(out.size()));
        PutLE32(out, at + 104, uint32_t(m.runs.size() * 2));
        out[at + 108] = m.uniform;
        out[at + 109] = m.uniformOpaque;
        out[at + 110] = m.scanOrder;
        for (uint16_t run : m.runs) {
            out.push_back(uint8_t(run));
            out.push_back(uint8_t(run >> 8));
        }
    }
    return out;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // A bare file name has no parent folder to create.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteFile(const std::filesystem::path& path, std::string_view text)
{
    WriteFile(path, Bytes(text.begin(), text.end()));
}

// A file that cannot be opened reads as empty, the same as an empty file.
Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

} // namespace kx::test
