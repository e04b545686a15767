/*
 * Builds the kx.lua area from the inside out: a CLua table holding GetLua joins lua, beside the
 * CLua class and BindKX, and lua joins kx. Only the finished tree is registered, between
 * BeginDeclaration and EndDeclaration.
 */
#include "bindings/lua/LuaBinder.h"

#include "script/bind/Bind.h"
#include "script/lua/FrameworkBinder.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

void BindLua(lua::CLua& lua)
{
    using kxbind::i::DeclareFunction;
    lua.BeginDeclaration();
    NamespaceDeclaration* scoped = kxbind::CHost::CreateNamespaceDeclaration("CLua");
    scoped->AddFunction(DeclareFunction("GetLua", &lua::CLua::GetLua));
    NamespaceDeclaration* luaNs = kxbind::CHost::CreateNamespaceDeclaration("lua");
    luaNs->AddFunction(DeclareFunction("BindKX", &lua::BindKX));
    DeclareLuaHost(*luaNs);
    luaNs->AddNamespace(scoped);
    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    kx->AddNamespace(luaNs);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

} // namespace kx::bindings
