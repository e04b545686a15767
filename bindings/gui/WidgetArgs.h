#pragma once
// What the widget classes' bindings share: the widget id type that constructors take, and the insets as pixel
// quantities (held to the int range where a method is declared InPixelRange).

#include "graphics/texture/Image.h"
#include "gui/BaseWidget.h"
#include "gui/Insets.h"
#include "script/bind/NumberArgs.h"

namespace kx::bindings {

using Id = gui::CBaseWidget::Id;

} // namespace kx::bindings

template <>
struct kxbind::i::PixelFields<kx::gui::Insets<float>> {
    template <typename F>
    static void Each(const kx::gui::Insets<float>& i, F&& f)
    {
        f(i.Left);
        f(i.Right);
        f(i.Top);
        f(i.Bottom);
    }
};
