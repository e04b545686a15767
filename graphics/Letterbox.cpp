#include "graphics/Letterbox.h"

namespace kx::graphics {

Letterbox ComputeLetterbox(uint32_t sw, uint32_t sh, uint32_t w, uint32_t h, bool keepAspect)
{
    Letterbox r;
    // A source with a zero side has no picture to map (and would divide by zero): keep the identity.
    if (sw == 0 || sh == 0 || (sw == w && sh == h) || w == 0 || h == 0) {
        return r;
    }
    const float a = static_cast<float>(sw) / static_cast<float>(sh);
    const float b = static_cast<float>(w) / static_cast<float>(h);
    // The used size is computed wider than the float ratio, so 1024 / 1.3333334 truncates to 767.
    if (keepAspect) {
        if (b - a > 0.001f) {
            const auto used = static_cast<uint32_t>(static_cast<double>(h) * a);
            r.Offset.X = static_cast<float>(w - used) / 2.0f;
            w = used;
        } else if (a - b > 0.001f) {
            const auto used = static_cast<uint32_t>(static_cast<double>(w) / a);
            r.Offset.Y = static_cast<float>(h - used) / 2.0f;
            h = used;
        }
    }
    r.Scale = {static_cast<float>(w) / static_cast<float>(sw), static_cast<float>(h) / static_cast<float>(sh)};
    return r;
}

} // namespace kx::graphics
