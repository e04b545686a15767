#pragma once
// Colour arithmetic of the drawing code.

#include "core/misc/Color.h"

#include <algorithm>
#include <cstdint>

namespace kx::graphics {

// Channel by channel a * b / 255.0, truncated toward zero, then clamped to 0..255.
inline Color ModulateColor(const Color& a, const Color& b)
{
    auto mul = [](int x, int y) { return std::clamp(static_cast<int>(x * y / 255.0), 0, 255); };
    return Color(mul(a.a, b.a), mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b));
}

// A8R8G8B8 for the device; channels outside 0..255 are clamped rather than allowed to spill into their neighbours.
inline uint32_t PackColor(const Color& c)
{
    auto ch = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

} // namespace kx::graphics
