#pragma once

#include "graphics/imagelib/ImageDecoder.h"

namespace kx::misc::imagelib {

// PNG through libpng. Palettes, grey and low bit depths are expanded, 16-bit channels are cut
// to 8 bits and interlaced files are de-interlaced, so every file yields 0xAARRGGBB words.
class CPNGDecoder : public CImageDecoder {
public:
    bool SizeFromMemory(const uint8_t* bytes, size_t count, uint32_t& width, uint32_t& height) override;
    bool DecodeFromMemory(const uint8_t* bytes, size_t count, DecodedImage& image) override;
};

} // namespace kx::misc::imagelib
