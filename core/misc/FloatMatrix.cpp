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

FloatMatrix FloatMatrix::operator+(const FloatMatrix& o) const
{
    return FloatMatrix(*this) += o;
}

FloatMatrix FloatMatrix::operator-(const FloatMatrix& o) const
{
    return FloatMatrix(*this) -= o;
}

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

bool operator==(const FloatMatrix& a, const FloatMatrix& b)
{
    for (int i = 0; i < 9; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

FloatMatrix MatrixIdentity()
{
    return {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

FloatMatrix MatrixRotation(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
}

FloatMatrix MatrixScale(float sx, float sy)
{
    return {sx, 0, 0, 0, sy, 0, 0, 0, 1};
}

FloatMatrix MatrixTranslation(float x, float y)
{
    return {1, 0, 0, 0, 1, 0, x, y, 1};
}

} // namespace kx::misc
