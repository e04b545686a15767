// qe.CLuaThreadManager and its singleton table g_LuaThreadManager: the Lua threads that object scripts run in.
#include "bindings/quest/QuestBinder.h"
#include "core/time/GroupTimer.h"
#include "quest/scripts/LuaThreadManager.h"
#include "script/bind/Bind.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::ClassDeclaration;
using kxbind::i::DeclareFunction;

// Publishes the manager of script threads as a class, and then a nested table whose Instance
// function hands scripts the shared manager. Through it a script can clear the manager, set its
// Lua state and timer, report an error and read elapsed time.
void DeclareLuaThreadManager(NamespaceDeclaration& scope)
{
    using qe::CLuaThreadManager;
    ClassDeclaration<CLuaThreadManager> cls("CLuaThreadManager");
    // No constructor row is declared, so scripts obtain the manager through Instance instead of
    // making one.
    cls.Method("Clear", &CLuaThreadManager::Clear)
        .Method("SetLua", &CLuaThreadManager::SetLua)
        .Method("SetTimer", &CLuaThreadManager::SetTimer)
        .Method("Error", &CLuaThreadManager::Error)
        .Method("GetElapsedTime", &CLuaThreadManager::GetElapsedTime);
    scope.AddClass(cls);
}

void DeclareLuaThreadManagerInstance(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("g_LuaThreadManager");
    ns->AddFunction(DeclareFunction("Instance", &qe::CLuaThreadManager::Instance));
    scope.AddNamespace(ns);
}

} // namespace kx::bindings
