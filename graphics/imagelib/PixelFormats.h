#pragma once
// The one-byte pixel format codes shared by the texture image, the PVR files and the surfaces.

#include <cstdint>

namespace kx::graphics {

enum PixelFormatCode : uint8_t {
    PixelNone = 0,
    PixelARGB8888 = 1,
    PixelRGBA8888 = 2,
    PixelARGB4444 = 3,
    PixelRGBA4444 = 4,
    PixelRGB565 = 5,
    PixelARGB1555 = 6,
    PixelRGBA5551 = 7,
    PixelPVRTC4 = 8,
    PixelPVRTC2 = 9,
    PixelETC1 = 10,
    PixelDXT1 = 11,
    PixelDXT3 = 13,
    PixelDXT5 = 15,
};

constexpr uint32_t BitsPerPixel(uint8_t code)
{
    if (code == 0)
        return 0;
    if (code <= 2)
        return 32;
    if (code <= 7)
        return 16;
    if (code == 8)
        return 4;
    if (code == 9)
        return 2;
    if (code <= 11)
        return 4;
    return code <= 15 ? 8 : 0;
}

constexpr bool IsBlockCompressedDXT(uint8_t code)
{
    return code == PixelDXT1 || code == PixelDXT3 || code == PixelDXT5;
}

// Bytes a surface upload of that format and size reads from its source (rows of pixels, or rows of
// 4 x 4 blocks for DXT).
constexpr uint64_t UploadByteCount(uint8_t code, uint32_t width, uint32_t height)
{
    const uint64_t bpp = BitsPerPixel(code);
    if (IsBlockCompressedDXT(code))
        return uint64_t(height / 4) * (bpp * width / 2);
    return uint64_t(height) * (bpp * width / 8);
}

} // namespace kx::graphics
