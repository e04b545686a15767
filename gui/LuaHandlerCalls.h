#pragma once
// Calls from widgets into their Lua handlers. Widgets reach the script as their declared class (a child as
// "CWidget"); scripts convert with __cast.

#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"

namespace kx::gui::luacall {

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
