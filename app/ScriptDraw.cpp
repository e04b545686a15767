#include "app/ScriptDraw.h"

#include "graphics/Renderer.h"
#include "script/CallLua.h"
#include "script/Lua.h"

namespace kx::app {

void CallScriptDraw(lua::CLua& lua, graphics::CRenderer& renderer)
{
    lua_State* L = lua.GetLuaState();
    // Looked up first: a missing function is not an error, the call would report it as one.
    const int top = lua_gettop(L);
    const bool defined = kxbind::PushLuaValueByPath(L, "OnDraw") && lua_isfunction(L, -1);
    lua_settop(L, top);
    if (defined && lua.FindGenericClass(kxbind::i::ClassKey<graphics::CRenderer>()))
        kxbind::CallLuaFunction<void>(lua, "OnDraw", &renderer);
}

} // namespace kx::app
