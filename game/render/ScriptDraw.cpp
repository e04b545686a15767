#include "game/render/ScriptDraw.h"

#include "graphics/Renderer.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"

namespace game {

void CallScriptDraw(kx::lua::CLua& lua, kx::graphics::CRenderer& renderer)
{
    // Looked up first: a missing function is not an error, the call would report it as one.
    const bool defined = kxbind::LuaValueTypeAt(lua, "OnDraw") == LUA_TFUNCTION;
    if (defined && lua.FindGenericClass(kxbind::i::ClassKey<kx::graphics::CRenderer>()))
        kxbind::CallLuaFunction<void>(lua, "OnDraw", &renderer);
}

} // namespace game
