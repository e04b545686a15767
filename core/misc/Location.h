#pragma once
// A placed quadrilateral: a position, a contour relative to it and an angle in radians.

#include "core/misc/Poly.h"

namespace kx::misc {

struct Location {
    Vector<float> Pos;
    Poly<4> Contour;
    float Angle = 0;

    Location() = default;
    Location(const Vector<float>& pos, const Poly<4>& contour, float angle) : Pos(pos), Contour(contour), Angle(angle)
    {
    }

    // The contour turned by the angle about the origin, then moved to the position.
    Poly<4> GetPoly() const;
    bool IsContains(const Vector<float>& point) const;
    // The point in the local (u, v) coordinates of GetPoly, and back.
    Vector<float> GetPolyPos(const Vector<float>& point) const;
    Vector<float> GetAbsPos(const Vector<float>& uv) const;
};

} // namespace kx::misc
