#pragma once

#include "graphics/imagelib/ImageDecoder.h"

namespace kx::misc::imagelib {

// JPEG through libjpeg. Colour, grey and four-component (CMYK and YCCK, a print shop's) files give opaque 0xFFRRGGBB
// words; a side over MaxImageSide is refused, when the size is read as when the pixels are. A file cut short decodes to
// its full size, the rest left to the library's end-of-image handling. The orientation an Exif block gives (APP1
// "Exif", tag 0x0112: a camera's picture taken sideways) is applied as a browser applies it: size and pixels are those
// of the picture as it is meant to be seen.
class CJPEGDecoder : public CImageDecoder {
public:
    bool SizeFromMemory(const uint8_t* bytes, size_t count, uint32_t& width, uint32_t& height) override;
    bool DecodeFromMemory(const uint8_t* bytes, size_t count, DecodedImage& image) override;

    // The source manager's fill routine, public for the C callback.
    size_t Fill(uint8_t* buffer, size_t capacity) { return Read(buffer, capacity); }
};

} // namespace kx::misc::imagelib
