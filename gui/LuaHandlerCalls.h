#pragma once
// Calls from widgets into their Lua handlers. A child widget reaches the script as its own class (a scroll
// bar with its value, a button with its state), so handlers need no casts.

#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/LuaWidget.h"
#include "gui/widgets/ProgressBarWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "script/CallLua.h"
#include "script/Lua.h"

namespace kx::gui::luacall {

template <class F>
void WithOwnClass(CWidget* widget, F&& f)
{
    if (auto* button = dynamic_cast<CButtonWidget*>(widget))
        f(button);
    else if (auto* scroll = dynamic_cast<CScrollWidget*>(widget))
        f(scroll);
    else if (auto* bar = dynamic_cast<CProgressBarWidget*>(widget))
        f(bar);
    else if (auto* lua = dynamic_cast<CLuaWidget*>(widget))
        f(lua);
    else
        f(widget);
}

// A script error or a result that is neither a boolean nor a number is reported by the host and gives false.
template <class... A>
bool CallBool(lua::CLua& host, const char* name, const A&... arguments)
{
    return kxbind::CallLuaFunction<bool>(host, name, arguments...);
}

template <class... A>
void CallVoid(lua::CLua& host, const char* name, const A&... arguments)
{
    kxbind::CallLuaFunction<void>(host, name, arguments...);
}

} // namespace kx::gui::luacall
