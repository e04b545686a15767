#pragma once
// Two-component value used for positions, sizes and scales throughout the engine.

#include "core/misc/ValueMath.h"

#include <type_traits>

namespace kx::misc {

struct FloatMatrix;

template <class T>
struct Vector {
    T X{};
    T Y{};

    constexpr Vector() = default;
    constexpr Vector(T x, T y) : X(x), Y(y) {}

    // Each coordinate truncated toward zero and limited to T's range, NaN as 0 (for an integer T).
    static constexpr Vector FromFloat(const Vector<float>& v)
    {
        if constexpr (std::is_integral_v<T>)
            return Vector(SaturateTo<T>(v.X), SaturateTo<T>(v.Y));
        else
            return Vector(T(v.X), T(v.Y));
    }
    // The point as a row vector times the matrix, in place (defined in core/misc/FloatMatrix.h).
    Vector& Transform(const FloatMatrix& m);

    friend constexpr bool operator==(const Vector& a, const Vector& b) { return a.X == b.X && a.Y == b.Y; }
    friend constexpr bool operator!=(const Vector& a, const Vector& b) { return !(a == b); }
};

// Script-visible names of the variants.
using FloatVector = Vector<float>;
using IntVector = Vector<int>;
using ShortVector = Vector<short>;

} // namespace kx::misc
