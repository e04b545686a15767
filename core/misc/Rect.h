#pragma once
// Axis-aligned rectangle: top-left corner and extent. Point tests are half-open, rectangle containment closed
// and intersection strict. 16-bit rectangles compare full sums but store every computed field in 16 bits;
// 32-bit ones wrap.

#include "core/misc/ValueMath.h"

#include <algorithm>

namespace kx::misc {

template <class T>
struct Rect {
    T X{};
    T Y{};
    T Width{};
    T Height{};

    constexpr Rect() = default;
    constexpr Rect(T x, T y, T width, T height) : X(x), Y(y), Width(width), Height(height) {}

    friend constexpr bool operator==(const Rect& a, const Rect& b)
    {
        return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
    }
    friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

    auto Right() const { return WrapSum(X, Width); }
    auto Bottom() const { return WrapSum(Y, Height); }

    bool Intersects(const Rect& o) const { return X < o.Right() && Y < o.Bottom() && o.X < Right() && o.Y < Bottom(); }
    // Empty when the two do not meet.
    Rect Intersection(const Rect& o) const
    {
        const T left = std::max(X, o.X), top = std::max(Y, o.Y);
        const T right = std::min(StoredField<T>(Right()), StoredField<T>(o.Right()));
        const T bottom = std::min(StoredField<T>(Bottom()), StoredField<T>(o.Bottom()));
        const auto width = WrapDiff(right, left), height = WrapDiff(bottom, top);
        if (width < 0 || height < 0)
            return Rect();
        return Rect(left, top, StoredField<T>(width), StoredField<T>(height));
    }
    Rect Union(const Rect& o) const
    {
        const T left = std::min(X, o.X), top = std::min(Y, o.Y);
        const T right = std::max(StoredField<T>(Right()), StoredField<T>(o.Right()));
        const T bottom = std::max(StoredField<T>(Bottom()), StoredField<T>(o.Bottom()));
        return Rect(left, top, StoredField<T>(WrapDiff(right, left)), StoredField<T>(WrapDiff(bottom, top)));
    }
    bool Contains(const Rect& o) const
    {
        return o.X >= X && o.Y >= Y && o.Right() <= Right() && o.Bottom() <= Bottom();
    }
    bool Contains(T x, T y) const { return X <= x && x < Right() && Y <= y && y < Bottom(); }

    // Corners in either order give a rectangle of non-negative extent (a NaN swaps nothing).
    static Rect FromCorners(T ax, T ay, T bx, T by)
    {
        const T x0 = bx < ax ? bx : ax, x1 = bx < ax ? ax : bx;
        const T y0 = by < ay ? by : ay, y1 = by < ay ? ay : by;
        return Rect(x0, y0, StoredField<T>(WrapDiff(x1, x0)), StoredField<T>(WrapDiff(y1, y0)));
    }
};

// Script-visible names of the variants.
using FloatRect = Rect<float>;
using IntRect = Rect<int>;
using ShortRect = Rect<short>;

} // namespace kx::misc
