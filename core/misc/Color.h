#pragma once
// Colour with four signed 16-bit channels, normally 0..255. Channels are signed so that sums and
// differences can go out of range before a clamp brings them back.

#include <cstdint>

namespace kx::graphics {

struct Color {
    int16_t r = 255;
    int16_t g = 255;
    int16_t b = 255;
    int16_t a = 255;

    // Opaque white.
    constexpr Color() = default;
    // Alpha comes first, as in the packed 0xAARRGGBB word; each value keeps its low 16 bits.
    constexpr Color(int alpha, int red, int green, int blue)
        : r(static_cast<int16_t>(red)), g(static_cast<int16_t>(green)), b(static_cast<int16_t>(blue)),
          a(static_cast<int16_t>(alpha))
    {
    }

    friend constexpr bool operator==(const Color& x, const Color& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(const Color& x, const Color& y) { return !(x == y); }
};

} // namespace kx::graphics
