#pragma once

namespace kx::graphics {

// A rectangle of a surface in texture coordinates 0..1.
struct UVRect {
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;

    friend constexpr bool operator==(const UVRect& a, const UVRect& b)
    {
        return a.u1 == b.u1 && a.v1 == b.v1 && a.u2 == b.u2 && a.v2 == b.v2;
    }
};

} // namespace kx::graphics
