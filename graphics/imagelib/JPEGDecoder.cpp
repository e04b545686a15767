#include "graphics/imagelib/JPEGDecoder.h"

#include "core/diag/Logger.h"

#include <cstdio>
// libjpeg's header needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kx::misc::imagelib {

namespace {

constexpr size_t SourceBufferSize = 4096;

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

struct JpegSource {
    jpeg_source_mgr manager;
    CJPEGDecoder* decoder;
    bool anyRead;
    JOCTET buffer[SourceBufferSize];
};

[[noreturn]] void OnErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void OnOutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    KX_LOG("texman", diag::LogTrace, "jpeg: %s", text);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t n = src->decoder->Fill(src->buffer, SourceBufferSize);
    if (n == 0) {
        if (!src->anyRead)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A file cut short: let the library finish the image as if it had ended here.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->anyRead = true;
    src->manager.next_input_byte = src->buffer;
    src->manager.bytes_in_buffer = n;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* src = &cinfo->src[0];
    size_t n = size_t(count);
    while (n > src->bytes_in_buffer) {
        n -= src->bytes_in_buffer;
        FillInput(cinfo);
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

// The orientation an Exif block (APP1 "Exif\0\0", then a TIFF header and its first directory) gives the picture:
// tag 0x0112, 1 (as stored) to 8; 1 when the block gives none or cannot be read. Nothing in it is trusted.
int ExifOrientation(const uint8_t* data, size_t size)
{
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 1;
    const uint8_t* tiff = data + 6;
    const size_t length = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    const auto u16 = [&](size_t at) {
        return little ? uint32_t(tiff[at] | tiff[at + 1] << 8) : uint32_t(tiff[at] << 8 | tiff[at + 1]);
    };
    const auto u32 = [&](size_t at) { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
    if (u16(2) != 42)
        return 1;
    const size_t directory = u32(4);
    if (directory > length || length - directory < 2)
        return 1;
    const size_t entries = u16(directory);
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = directory + 2 + 12 * i;
        if (at > length || length - at < 12)
            return 1;
        // A SHORT of one value, held in the entry itself.
        if (u16(at) == 0x0112 && u16(at + 2) == 3 && u32(at + 4) == 1) {
            const uint32_t value = u16(at + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

// The orientation of the Exif block the library kept (jpeg_save_markers before the header was read).
int OrientationOf(const jpeg_decompress_struct& cinfo)
{
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1)
            if (const int orientation = ExifOrientation(m->data, m->data_length); orientation != 1)
                return orientation;
    return 1;
}

// Orientations 5 to 8 turn the picture a quarter: its sides swap.
bool SidesSwap(int orientation) { return orientation >= 5; }

// The pixels as the picture is meant to be seen (as a browser shows it): turned and mirrored as orientation says.
uint32_t* Oriented(const uint32_t* pixels, uint32_t width, uint32_t height, int orientation)
{
    const uint32_t outWidth = SidesSwap(orientation) ? height : width;
    const uint32_t outHeight = SidesSwap(orientation) ? width : height;
    auto* out = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
    if (!out)
        return nullptr;
    for (uint32_t y = 0; y < outHeight; ++y)
        for (uint32_t x = 0; x < outWidth; ++x) {
            uint32_t sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = width - 1 - x;
                break;
            case 3:
                sx = width - 1 - x, sy = height - 1 - y;
                break;
            case 4:
                sy = height - 1 - y;
                break;
            case 5:
                sx = y, sy = x;
                break;
            case 6:
                sx = y, sy = height - 1 - x;
                break;
            case 7:
                sx = width - 1 - y, sy = height - 1 - x;
                break;
            case 8:
                sx = width - 1 - y, sy = x;
                break;
            default:
                break;
            }
            out[size_t(y) * outWidth + x] = pixels[size_t(sy) * width + sx];
        }
    return out;
}

// Each channel is what its ink and the black leave of the white paper.
void InksToWords(const JSAMPLE* in, uint32_t* out, uint32_t width, bool inverted)
{
    for (uint32_t x = 0; x < width; ++x, in += 4) {
        uint32_t left[4];
        for (int i = 0; i < 4; ++i)
            left[i] = inverted ? in[i] : 255u - in[i];
        const auto channel = [&](int i) { return (left[i] * left[3] + 127) / 255; };
        out[x] = 0xFF000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
    }
}

void Prepare(jpeg_decompress_struct& cinfo, JpegError& error, JpegSource& source, CJPEGDecoder* decoder)
{
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnErrorExit;
    error.manager.output_message = OnOutputMessage;
    source.decoder = decoder;
    source.anyRead = false;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInput;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;
}

} // namespace

bool CJPEGDecoder::SizeFromMemory(const uint8_t* bytes, size_t count, uint32_t& width, uint32_t& height)
{
    SetSource(bytes, count);
    jpeg_decompress_struct cinfo;
    JpegError error;
    JpegSource source;
    Prepare(cinfo, error, source, this);
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &source.manager;
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // Refused as a PNG's are (and as the decode refuses them): a side no device takes would be declared with its
    // size and fail at the upload, far from its file.
    if (cinfo.image_width > MaxImageSide || cinfo.image_height > MaxImageSide)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_calc_output_dimensions(&cinfo);
    const bool swap = SidesSwap(OrientationOf(cinfo));
    width = swap ? cinfo.output_height : cinfo.output_width;
    height = swap ? cinfo.output_width : cinfo.output_height;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool CJPEGDecoder::DecodeFromMemory(const uint8_t* bytes, size_t count, DecodedImage& image)
{
    SetSource(bytes, count);
    jpeg_decompress_struct cinfo;
    JpegError error;
    JpegSource source;
    Prepare(cinfo, error, source, this);
    uint32_t* volatile pixels = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &source.manager;
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // Read now: the saved markers go with the image's memory when the decompression finishes.
    const int orientation = OrientationOf(cinfo);
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE)
        cinfo.out_color_space = JCS_RGB;
    // The library turns YCCK into CMYK but no further: the inks become RGB below.
    const bool inks = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (inks)
        cinfo.out_color_space = JCS_CMYK;
    // Photoshop stores its inks inverted and marks its files with an Adobe segment; a browser reads them so.
    const bool inverted = inks && cinfo.saw_Adobe_marker;
    if (cinfo.image_width > MaxImageSide || cinfo.image_height > MaxImageSide)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_start_decompress(&cinfo);
    const int components = inks ? 4 : 3;
    if (cinfo.output_components != components)
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    const uint32_t width = cinfo.output_width;
    const uint32_t height = cinfo.output_height;
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                width * JDIMENSION(components), 1);
    pixels = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
    if (!pixels)
        ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    while (cinfo.output_scanline < height) {
        const uint32_t y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1)
            break;
        const JSAMPLE* in = row[0];
        uint32_t* out = pixels + size_t(y) * width;
        if (inks)
            InksToWords(in, out, width, inverted);
        else
            for (uint32_t x = 0; x < width; ++x, in += 3)
                out[x] = 0xFF000000u | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | uint32_t(in[2]);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (orientation != 1) {
        uint32_t* turned = Oriented(pixels, width, height, orientation);
        std::free(pixels);
        if (!turned)
            return false;
        pixels = turned;
    }
    image.width = SidesSwap(orientation) ? height : width;
    image.height = SidesSwap(orientation) ? width : height;
    image.pixels.reset(pixels);
    return true;
}

} // namespace kx::misc::imagelib
