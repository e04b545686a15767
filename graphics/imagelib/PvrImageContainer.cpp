/*
 * Turns a PVR file, plain or LZO-packed, into a PvrImage for a callback to use. ReadInfo and
 * LoadData both go through WithImage, which fetches the file, unpacks it when the path says so,
 * parses the header and then calls back; LoadSurface is LoadData with a surface upload as the
 * callback. PvrImage owns no pixels: it points into the fetched or unpacked bytes, so it must not
 * outlive the callback.
 */
#include "graphics/imagelib/PvrImageContainer.h"

#include "core/files/ContentFile.h"
#include "graphics/imagelib/ImageDecoder.h"
#include "graphics/imagelib/PixelFormats.h"
#include "graphics/texture/Surface.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>

namespace pvrimagecontainer {

namespace {

uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool InitLzo()
{
    static const bool ok = lzo_init() == LZO_E_OK;
    return ok;
}

// Not reentrant: the texture code runs on the main thread only.
uint8_t g_sharedBuffer[SharedBufferSize];

// The file and the unpacked bytes are locals here, which keeps image.data valid while use runs. A
// use that unpacks another small file overwrites the shared buffer under its own image.
template <class Use>
bool WithImage(std::string_view path, Use&& use)
{
    const auto file = kx::core::CContentFile::Fetch(path);
    if (!file)
        return false;
    const uint8_t* bytes = file.Data();
    size_t size = file.Size();
    Unpacked unpacked;
    if (path.find(".pvrlzo") != std::string_view::npos) {
        if (!Unpack(bytes, size, unpacked))
            return false;
        bytes = unpacked.data;
        size = unpacked.size;
    }
    PvrImage image;
    return Parse(bytes, size, image) && use(image);
}

} // namespace

uint8_t FormatOfPixelType(uint32_t pixelType)
{
    using namespace kx::graphics;
    switch (pixelType) {
    case 0x00:
        return PixelARGB4444;
    case 0x01:
        return PixelARGB1555;
    case 0x02:
        return PixelRGB565;
    case 0x05:
        return PixelARGB8888;
    case 0x10:
        return PixelRGBA4444;
    case 0x11:
        return PixelRGBA5551;
    case 0x12:
        return PixelRGBA8888;
    case 0x13:
        return PixelRGB565;
    case 0x18:
        return PixelPVRTC2;
    case 0x19:
        return PixelPVRTC4;
    case 0x20:
        return PixelDXT1;
    case 0x22:
        return PixelDXT3;
    case 0x24:
        return PixelDXT5;
    case 0x36:
        return PixelETC1;
    default:
        return PixelNone;
    }
}

bool Unpack(const uint8_t* file, size_t size, Unpacked& out)
{
    out = Unpacked{};
    if (!file || size < 8 || !InitLzo())
        return false;
    // The last 8 bytes are a trailer whose final 4 give the unpacked length: in a 1000-byte file
    // the length is at 996 and the stream is the first 992 bytes.
    const size_t length = ReadLE32(file + size - 4);
    if (length == 0 || length > MaxUnpackedSize)
        return false;
    uint8_t* target = g_sharedBuffer;
    if (length > SharedBufferSize) {
        out.owned = std::make_unique_for_overwrite<uint8_t[]>(length);
        target = out.owned.get();
    }
    // Goes in as the room in target, comes back as the bytes written.
    lzo_uint produced = length;
    // The bounds-checking decompressor never writes beyond `length` nor reads beyond the stream.
    const int result = lzo1x_decompress_safe(file, size - 8, target, &produced, nullptr);
    // The trailer states the unpacked length; a stream that yields another length is damaged.
    if ((result != LZO_E_OK && result != LZO_E_INPUT_NOT_CONSUMED) || produced != length) {
        out = Unpacked{};
        return false;
    }
    out.data = target;
    out.size = produced;
    return true;
}

bool Parse(const uint8_t* bytes, size_t size, PvrImage& out)
{
    if (!bytes || size < HeaderSize || std::memcmp(bytes + 44, "PVR!", 4) != 0)
        return false;
    const uint8_t format = FormatOfPixelType(ReadLE32(bytes + 16) & 0xFF);
    if (format == kx::graphics::PixelNone)
        return false;
    const uint32_t height = ReadLE32(bytes + 4);
    const uint32_t width = ReadLE32(bytes + 8);
    if (width > kx::misc::imagelib::MaxImageSide || height > kx::misc::imagelib::MaxImageSide)
        return false;
    // PVRTC sizes are computed, not read from the header: 8 bytes a block, at least 2 blocks each
    // way. A 4 x 4 PVRTC4 image gives 2 * 2 * 8 = 32 bytes.
    uint64_t count;
    if (format == kx::graphics::PixelPVRTC2)
        count = uint64_t(std::max(2u, width / 8)) * std::max(2u, height / 4) * 8;
    else if (format == kx::graphics::PixelPVRTC4)
        count = uint64_t(std::max(2u, width / 4)) * std::max(2u, height / 4) * 8;
    else
        count = ReadLE32(bytes + 20);
    // Cannot wrap, since size is at least HeaderSize here. The stated count and the upload's own
    // need are checked separately: a 64 x 64 DXT1 image needs 16 * 128 = 2048 bytes even if its
    // header states fewer.
    const uint64_t available = size - HeaderSize;
    if (count > available || kx::graphics::UploadByteCount(format, width, height) > available)
        return false;
    out.width = width;
    out.height = height;
    out.format = format;
    out.data = bytes + HeaderSize;
    out.count = size_t(count);
    return true;
}

bool ReadInfo(std::string_view path, uint32_t* width, uint32_t* height, uint8_t* format)
{
    return WithImage(path, [&](const PvrImage& image) {
        if (width)
            *width = image.width;
        if (height)
            *height = image.height;
        if (format)
            *format = image.format;
        return true;
    });
}

bool LoadData(std::string_view path, const std::function<bool(const PvrImage&)>& upload)
{
    // An empty std::function is refused before the file is fetched, as calling it would throw.
    return !path.empty() && upload && WithImage(path, upload);
}

bool LoadSurface(std::string_view path, kx::graphics::CSurface* surface)
{
    return surface && LoadData(path, [surface](const PvrImage& image) {
               return surface->UploadData(image.data, uint32_t(image.count), image.width, image.height, image.format);
           });
}

} // namespace pvrimagecontainer
