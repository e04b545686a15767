#include "bindings/lua/LuaBinder.h"

#include "script/Bind.h"
#include "script/FrameworkBinder.h"
#include "script/Lua.h"

namespace kx::lua {

void BindLua(CLua& lua)
{
    using namespace kxbind::i;
    lua.BeginDeclaration();
    NamespaceDeclaration* scoped = kxbind::CHost::CreateNamespaceDeclaration("CLua");
    scoped->AddFunction(DeclareFunction("GetLua", &CLua::GetLua));
    NamespaceDeclaration* luaNs = kxbind::CHost::CreateNamespaceDeclaration("lua");
    luaNs->AddFunction(DeclareFunction("BindKX", &BindKX));
    bindings::DeclareLuaHost(*luaNs);
    luaNs->AddNamespace(scoped);
    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kx->AddNamespace(luaNs);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::lua
