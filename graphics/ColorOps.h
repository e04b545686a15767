#pragma once
// The packed form of a colour for the device.

#include "core/misc/Color.h"

#include <algorithm>
#include <cstdint>

namespace kx::graphics {

// A8R8G8B8 for the device; channels outside 0..255 are clamped rather than allowed to spill into their neighbours.
inline uint32_t PackColor(const Color& c)
{
    auto ch = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return ch(c.a) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

} // namespace kx::graphics
