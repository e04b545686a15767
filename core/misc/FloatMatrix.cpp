/*
 * Arithmetic and builders for 3 x 3 transforms. The sum and difference operators copy the left
 * side and run the compound form on the copy, while the matrix product works the other way round:
 * the compound form stores the result of the plain one. The builders return matrices for row
 * vectors, so they chain from left to right.
 */
#include "core/misc/FloatMatrix.h"

#include <cmath>

namespace kx::misc {

FloatMatrix FloatMatrix::operator-() const
{
    FloatMatrix r;
    for (int i = 0; i < 9; ++i)
        r.m[i] = -m[i];
    return r;
}

FloatMatrix FloatMatrix::operator+(const FloatMatrix& o) const { return FloatMatrix(*this) += o; }

FloatMatrix FloatMatrix::operator-(const FloatMatrix& o) const { return FloatMatrix(*this) -= o; }

FloatMatrix FloatMatrix::operator*(const FloatMatrix& o) const
{
    FloatMatrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i * 3 + j] = m[i * 3] * o.m[j] + m[i * 3 + 1] * o.m[3 + j] + m[i * 3 + 2] * o.m[6 + j];
    return r;
}

FloatMatrix& FloatMatrix::operator+=(const FloatMatrix& o)
{
    for (int i = 0; i < 9; ++i)
        m[i] += o.m[i];
    return *this;
}

FloatMatrix& FloatMatrix::operator-=(const FloatMatrix& o)
{
    for (int i = 0; i < 9; ++i)
        m[i] -= o.m[i];
    return *this;
}

// The product is finished in a temporary before the assignment, so m *= m is correct too.
FloatMatrix& FloatMatrix::operator*=(const FloatMatrix& o)
{
    *this = *this * o;
    return *this;
}

FloatMatrix& FloatMatrix::operator*=(float f)
{
    for (float& v : m)
        v *= f;
    return *this;
}

FloatMatrix& FloatMatrix::operator/=(float f)
{
    for (float& v : m)
        v /= f;
    return *this;
}

// Exact comparison without tolerance: matrices that differ only by rounding are unequal, and a NaN
// element makes a matrix unequal even to itself.
bool operator==(const FloatMatrix& a, const FloatMatrix& b)
{
    for (int i = 0; i < 9; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

FloatMatrix MatrixIdentity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

// A positive angle turns +X toward +Y: at 90 degrees (1, 0) becomes about (0, 1).
FloatMatrix MatrixRotation(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
}

FloatMatrix MatrixScale(float sx, float sy) { return {sx, 0, 0, 0, sy, 0, 0, 0, 1}; }

FloatMatrix MatrixTranslation(float x, float y) { return {1, 0, 0, 0, 1, 0, x, y, 1}; }

FloatMatrix MatrixInvert(const FloatMatrix& m)
{
    const float* a = m.m;
    // Cofactors of the first row give the determinant; the adjugate is the transposed cofactor matrix.
    const float c00 = a[4] * a[8] - a[5] * a[7];
    const float c01 = a[5] * a[6] - a[3] * a[8];
    const float c02 = a[3] * a[7] - a[4] * a[6];
    const float det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    // Tested before the division, so a zero, infinite or NaN determinant never reaches 1 / det.
    if (det == 0 || !std::isfinite(det))
        return MatrixIdentity();
    const float k = 1 / det;
    // For a scale by (2, 4) det is 8, and the diagonal becomes 4/8, 2/8 and 8/8, that is 0.5, 0.25
    // and 1.
    return {c00 * k, (a[2] * a[7] - a[1] * a[8]) * k, (a[1] * a[5] - a[2] * a[4]) * k,
            c01 * k, (a[0] * a[8] - a[2] * a[6]) * k, (a[2] * a[3] - a[0] * a[5]) * k,
            c02 * k, (a[1] * a[6] - a[0] * a[7]) * k, (a[0] * a[4] - a[1] * a[3]) * k};
}

} // namespace kx::misc
