#pragma once
// Polygon of N points in order; a Poly<4> built from a rectangle holds its top-left, top-right, bottom-right and
// bottom-left corners.

#include "core/misc/FloatMatrix.h"
#include "core/misc/Rect.h"
#include "core/misc/Vector.h"

namespace kx::misc {

template <int N>
struct Poly {
    Vector<float> Points[N];

    Vector<float>& operator[](int i) { return Points[i]; }
    const Vector<float>& operator[](int i) const { return Points[i]; }

    // A copy with every point transformed by the matrix.
    Poly operator*(const FloatMatrix& matrix) const
    {
        Poly r;
        for (int i = 0; i < N; ++i) {
            r.Points[i] = matrix.TransformPoint(Points[i]);
        }
        return r;
    }
};

inline Poly<4> Poly4FromRect(const Rect<float>& r)
{
    Poly<4> p;
    p[0] = {r.X, r.Y};
    p[1] = {r.X + r.Width, r.Y};
    p[2] = {r.X + r.Width, r.Y + r.Height};
    p[3] = {r.X, r.Y + r.Height};
    return p;
}

} // namespace kx::misc
