#pragma once
// What the widget classes' bindings share: the widget id type that constructors take, and the picking of
// one member of an overloaded engine method (by its parameters, const or not) for a declaration line.

#include "graphics/texture/Image.h"
#include "gui/BaseWidget.h"

namespace kx::bindings {

using Id = gui::CBaseWidget::Id;

template <class... A, class R, class C>
constexpr auto Overload(R (C::*method)(A...))
{
    return method;
}

template <class... A, class R, class C>
constexpr auto ConstOverload(R (C::*method)(A...) const)
{
    return method;
}

} // namespace kx::bindings
