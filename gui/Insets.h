#pragma once
// Inner margins of a widget's own layout box.

namespace kx::gui {

template <class T>
struct Insets {
    T Left{};
    T Right{};
    T Top{};
    T Bottom{};

    friend constexpr bool operator==(const Insets& a, const Insets& b)
    {
        return a.Left == b.Left && a.Right == b.Right && a.Top == b.Top && a.Bottom == b.Bottom;
    }
};

} // namespace kx::gui
