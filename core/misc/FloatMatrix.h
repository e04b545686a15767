#pragma once
// 3 x 3 matrix of floats in rows. Points are row vectors: x' = x*m0 + y*m3 + m6, y' = x*m1 + y*m4 + m7,
// so A * B transforms by A first, then by B.

#include "core/misc/Vector.h"

#include <cmath>

namespace kx::misc {

struct FloatMatrix {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    constexpr FloatMatrix() = default;
    constexpr FloatMatrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8}
    {
    }

    constexpr Vector<float> TransformPoint(const Vector<float>& p) const
    {
        return {p.X * m[0] + p.Y * m[3] + m[6], p.X * m[1] + p.Y * m[4] + m[7]};
    }

    friend constexpr FloatMatrix operator*(const FloatMatrix& a, const FloatMatrix& b)
    {
        FloatMatrix r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r.m[i * 3 + j] = a.m[i * 3] * b.m[j] + a.m[i * 3 + 1] * b.m[3 + j] + a.m[i * 3 + 2] * b.m[6 + j];
            }
        }
        return r;
    }
    FloatMatrix& operator*=(const FloatMatrix& b) { return *this = *this * b; }

    friend constexpr bool operator==(const FloatMatrix& a, const FloatMatrix& b)
    {
        for (int i = 0; i < 9; ++i) {
            if (a.m[i] != b.m[i]) {
                return false;
            }
        }
        return true;
    }
};

constexpr FloatMatrix MatrixIdentity() { return {}; }
inline FloatMatrix MatrixRotation(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
}
constexpr FloatMatrix MatrixScale(float sx, float sy) { return {sx, 0, 0, 0, sy, 0, 0, 0, 1}; }
constexpr FloatMatrix MatrixTranslation(float x, float y) { return {1, 0, 0, 0, 1, 0, x, y, 1}; }

} // namespace kx::misc
