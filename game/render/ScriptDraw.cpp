#include "game/render/ScriptDraw.h"

#include "graphics/Renderer.h"
#include "script/CallLua.h"
#include "script/Lua.h"

namespace game {

void CallScriptDraw(kx::lua::CLua& lua, kx::graphics::CRenderer& renderer)
{
    lua_State* L = lua.GetLuaState();
    // Looked up first: a missing function is not an error, the call would report it as one.
    const int top = lua_gettop(L);
    const bool defined = kxbind::PushLuaValueByPath(L, "OnDraw") && lua_isfunction(L, -1);
    lua_settop(L, top);
    if (defined && lua.FindGenericClass(kxbind::i::ClassKey<kx::graphics::CRenderer>()))
        kxbind::CallLuaFunction<void>(lua, "OnDraw", &renderer);
}

} // namespace game
