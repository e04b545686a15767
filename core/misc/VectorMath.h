#pragma once
// Arithmetic on the vector value type shared by the geometry, renderer and animation code.

#include "core/misc/Vector.h"

#include <cmath>
#include <type_traits>

namespace kx::misc {

template <class T>
constexpr Vector<T> operator-(const Vector<T>& a)
{
    return {T(-a.X), T(-a.Y)};
}
template <class T>
constexpr Vector<T> operator+(const Vector<T>& a, const Vector<T>& b)
{
    return {T(a.X + b.X), T(a.Y + b.Y)};
}
template <class T>
constexpr Vector<T> operator-(const Vector<T>& a, const Vector<T>& b)
{
    return {T(a.X - b.X), T(a.Y - b.Y)};
}
template <class T>
constexpr Vector<T> operator*(const Vector<T>& a, std::type_identity_t<T> f)
{
    return {T(a.X * f), T(a.Y * f)};
}
template <class T>
constexpr Vector<T> operator/(const Vector<T>& a, std::type_identity_t<T> f)
{
    return {T(a.X / f), T(a.Y / f)};
}
template <class T>
constexpr Vector<T>& operator+=(Vector<T>& a, const Vector<T>& b)
{
    return a = a + b;
}
template <class T>
constexpr Vector<T>& operator-=(Vector<T>& a, const Vector<T>& b)
{
    return a = a - b;
}

constexpr float Dot(const Vector<float>& a, const Vector<float>& b) { return a.X * b.X + a.Y * b.Y; }
constexpr float ModSqr(const Vector<float>& a) { return Dot(a, a); }
inline float Sqrt(float f) { return std::sqrt(f); }
// The length of the vector.
inline float CalculateFloatVectorModule(const Vector<float>& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }

// value limited to the range between the bounds, given in either order.
constexpr float Clamp(float value, float bound1, float bound2)
{
    const float lo = bound1 < bound2 ? bound1 : bound2;
    const float hi = bound1 < bound2 ? bound2 : bound1;
    return value < lo ? lo : (value > hi ? hi : value);
}

} // namespace kx::misc
