#pragma once
// A polygon of N points, in contour order; Poly<4> is the quadrilateral of sprites, clips and clip regions.

#include "core/misc/FloatMatrix.h"
#include "core/misc/Rect.h"
#include "core/misc/Vector.h"

namespace kx::misc {

template <int N>
struct Poly {
    Vector<float> Points[N] = {};

    Vector<float>& Point(unsigned i) { return Points[i]; }
    const Vector<float>& Point(unsigned i) const { return Points[i]; }
    Vector<float>& operator[](int i) { return Points[i]; }
    const Vector<float>& operator[](int i) const { return Points[i]; }

    // A copy with every point transformed by the matrix.
    Poly operator*(const FloatMatrix& m) const
    {
        Poly r;
        for (int i = 0; i < N; ++i)
            r.Points[i] = m.TransformPoint(Points[i]);
        return r;
    }

    // Strictly inside: on the same side of every edge as of the edge 2-3, with every product of the two
    // cross products above 0.001; a point on an edge is outside.
    bool IsContains(float x, float y) const requires(N == 4)
    {
        const auto cross = [&](int from, int to) {
            const Vector<float>& a = Points[from];
            const Vector<float>& b = Points[to];
            return (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
        };
        const float reference = cross(2, 3);
        return cross(3, 0) * reference > 0.001f && cross(0, 1) * reference > 0.001f &&
               cross(1, 2) * reference > 0.001f && reference * reference > 0.001f;
    }
};

// Corners (x, y), (x + w, y), (x + w, y + h), (x, y + h): top-left, top-right, bottom-right, bottom-left.
inline Poly<4> Poly4FromRect(const Rect<float>& r)
{
    Poly<4> p;
    p.Points[0] = {r.X, r.Y};
    p.Points[1] = {r.X + r.Width, r.Y};
    p.Points[2] = {r.X + r.Width, r.Y + r.Height};
    p.Points[3] = {r.X, r.Y + r.Height};
    return p;
}

// Each value truncated toward zero.
inline Rect<int> ToIntRect(const Rect<float>& r)
{
    return {SaturateTo<int>(r.X), SaturateTo<int>(r.Y), SaturateTo<int>(r.Width), SaturateTo<int>(r.Height)};
}

} // namespace kx::misc
