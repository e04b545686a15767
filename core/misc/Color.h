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

    // Each channel limited to 0..255 in place.
    constexpr void Clamp()
    {
        r = ClampChannel(r);
        g = ClampChannel(g);
        b = ClampChannel(b);
        a = ClampChannel(a);
    }

    // Modulation: per channel x * y / 255.0 truncated toward zero, then clamped to 0..255.
    constexpr Color operator*(const Color& o) const
    {
        Color c;
        c.r = Modulate(r, o.r);
        c.g = Modulate(g, o.g);
        c.b = Modulate(b, o.b);
        c.a = Modulate(a, o.a);
        c.Clamp();
        return c;
    }

    friend constexpr bool operator==(const Color& x, const Color& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(const Color& x, const Color& y) { return !(x == y); }

private:
    static constexpr int16_t ClampChannel(int16_t v) { return v < 0 ? int16_t(0) : (v > 255 ? int16_t(255) : v); }
    static constexpr int16_t Modulate(int16_t x, int16_t y)
    {
        // Out-of-range channels can give products beyond 16 bits; they are clamped before narrowing.
        const double v = double(x) * double(y) / 255.0;
        return int16_t(v < 0 ? 0 : (v > 255 ? 255 : int(v)));
    }
};

} // namespace kx::graphics
