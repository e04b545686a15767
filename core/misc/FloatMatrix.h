#pragma once
// 3 x 3 float matrix for 2D transforms. Points are row vectors: x' = x*m0 + y*m3 + m6, y' = x*m1 + y*m4 + m7,
// so A * B applies A first and a translation sits in the third row.

#include "core/misc/Vector.h"

namespace kx::misc {

struct FloatMatrix {
    float m[9] = {};

    FloatMatrix() = default;
    FloatMatrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m{m00, m01, m02, m10, m11, m12, m20, m21, m22}
    {
    }

    float& operator()(int row, int col) { return m[row * 3 + col]; }
    float operator()(int row, int col) const { return m[row * 3 + col]; }

    Vector<float> TransformPoint(const Vector<float>& p) const
    {
        return {p.X * m[0] + p.Y * m[3] + m[6], p.X * m[1] + p.Y * m[4] + m[7]};
    }

    FloatMatrix operator-() const;
    FloatMatrix operator+(const FloatMatrix& o) const;
    FloatMatrix operator-(const FloatMatrix& o) const;
    FloatMatrix operator*(const FloatMatrix& o) const;
    FloatMatrix& operator+=(const FloatMatrix& o);
    FloatMatrix& operator-=(const FloatMatrix& o);
    FloatMatrix& operator*=(const FloatMatrix& o);
    FloatMatrix& operator*=(float f);
    FloatMatrix& operator/=(float f);
    FloatMatrix operator*(float f) const { return FloatMatrix(*this) *= f; }
    FloatMatrix operator/(float f) const { return FloatMatrix(*this) /= f; }

    friend bool operator==(const FloatMatrix& a, const FloatMatrix& b);
};

FloatMatrix MatrixIdentity();
// (cos a, sin a, 0; -sin a, cos a, 0; 0, 0, 1)
FloatMatrix MatrixRotation(float angle);
FloatMatrix MatrixScale(float sx, float sy);
FloatMatrix MatrixTranslation(float x, float y);
// The adjugate over the determinant; a singular matrix (a scale by 0) gives the identity rather than NaNs.
FloatMatrix MatrixInvert(const FloatMatrix& m);

template <class T>
Vector<T>& Vector<T>::Transform(const FloatMatrix& matrix)
{
    const Vector<float> p = matrix.TransformPoint(Vector<float>(float(X), float(Y)));
    X = T(p.X);
    Y = T(p.Y);
    return *this;
}

} // namespace kx::misc
