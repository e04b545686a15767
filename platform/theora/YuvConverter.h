#pragma once
// YUV to 32-bit pixels (blue, green, red, alpha bytes) with 13-bit fixed-point tables, for every chroma
// subsampling Theora allows.

#include "platform/VideoKit.h"

#include <cstdint>

namespace kx::platform {

class CYuvConverter {
public:
    // Opaque pixels: the alpha byte is 0xFF.
    static void Convert(const YuvFrame& colour, uint32_t* out);
    // The alpha byte from the luma of a second picture of the same size (16 and below transparent, 235 and
    // above opaque).
    static void Convert(const YuvFrame& colour, const YuvFrame& alpha, uint32_t* out);
    static uint8_t AlphaFromLuma(uint8_t luma);
};

} // namespace kx::platform
