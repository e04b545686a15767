// kx.lua.CLua: a host made by a script belongs to its Lua value; GetId and GetLua hand out the engine's
// own objects. "Run" takes code as a std.string or std.wstring object (a plain Lua string fits both).

#include "bindings/lua/LuaBinder.h"
#include "core/misc/TextConversion.h"
#include "script/Bind.h"
#include "script/Lua.h"

#include <string>

namespace kx::bindings {

namespace {

bool RunWide(lua::CLua& lua, const std::u16string& code)
{
    return lua.Run(misc::ToAnsi(code));
}

bool RunNarrow(lua::CLua& lua, const std::string& code)
{
    return lua.Run(code);
}

} // namespace

kxbind::i::GenericClass* DeclareLuaHost()
{
    using lua::CLua;
    kxbind::i::ClassDeclaration<CLua> cls("CLua");
    cls.Ctor<const std::string&, bool>()
        .Method("LoadScript", &CLua::LoadScript)
        .Method("LoadLuaScripts", &CLua::LoadLuaScripts)
        .Function("Run", &RunWide)
        .Function("Run", &RunNarrow)
        .Method("CheckFileChanges", &CLua::CheckFileChanges)
        .Method("GetId", &CLua::GetId);
    return cls;
}

} // namespace kx::bindings
