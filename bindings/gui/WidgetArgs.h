#pragma once
// What the widget classes' bindings share: the widget id type that constructors take, the action a script sends up
// the tree in a widget's name, and the insets as pixel quantities (held to the int range where a method is declared
// InPixelRange).

#include "graphics/texture/Image.h"
#include "gui/BaseWidget.h"
#include "gui/Insets.h"
#include "script/bind/ClassArgs.h"
#include "script/bind/NumberArgs.h"

#include <string>

namespace kx::bindings {

using Id = gui::CBaseWidget::Id;

// The action text of an OnChildAction a script makes: the widgets compare it with their own actions, so a nil (a
// null text) is the script's mistake, refused with its line before any widget reads it.
inline const char* ActionText(const char* method, const char* action)
{
    if (!action)
        kxbind::i::FailCall((std::string(method) + ": the action is nil; a widget's action is a text.\n").c_str());
    return action;
}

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
