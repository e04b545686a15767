#pragma once
// Axis-aligned rectangle: top-left corner and extent.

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
};

// Script-visible names of the variants.
using FloatRect = Rect<float>;
using IntRect = Rect<int>;
using ShortRect = Rect<short>;

} // namespace kx::misc
