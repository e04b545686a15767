// kx.lua.CLua: a host made by a script belongs to its Lua value; GetId and GetLua hand out the engine's
// own objects. "Run" takes code as a std.string or std.wstring object (a plain Lua string fits both). Script
// files are read through the virtual file system, from names that stay inside the game's folders.

#include "bindings/lua/LuaBinder.h"
#include "core/text/TextConversion.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"
#include "script/lua/Lua.h"

#include <string>

namespace kx::bindings {

namespace {

// The host reads through the virtual file system, by the name as given, once it is known to stay inside.
void LoadScript(lua::CLua& lua, kxbind::i::ScriptPath<const char*> path)
{
    if (path)
        lua.LoadScript(path.given.c_str());
}

void LoadLuaScripts(lua::CLua& lua, kxbind::i::ScriptPath<const char*> folder)
{
    if (folder)
        lua.LoadLuaScripts(folder.given.c_str());
}

bool RunWide(lua::CLua& lua, const std::u16string& code) { return lua.Run(misc::ToAnsi(code)); }

bool RunNarrow(lua::CLua& lua, const std::string& code) { return lua.Run(code); }

} // namespace

void DeclareLuaHost(NamespaceDeclaration& scope)
{
    using lua::CLua;
    kxbind::i::ClassDeclaration<CLua> cls("CLua");
    cls.Ctor<const std::string&, bool>()
        .Function("LoadScript", &LoadScript)
        .Function("LoadLuaScripts", &LoadLuaScripts)
        .Function("Run", &RunWide)
        .Function("Run", &RunNarrow)
        .Method("CheckFileChanges", &CLua::CheckFileChanges)
        .Method("GetId", &CLua::GetId);
    scope.AddClass(cls);
}

} // namespace kx::bindings
