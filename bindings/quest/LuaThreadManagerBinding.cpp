// qe.CLuaThreadManager and its singleton table g_LuaThreadManager: the Lua threads that object scripts run in.
#include "bindings/quest/QuestDeclarers.h"
#include "core/time/GroupTimer.h"
#include "quest/scripts/LuaThreadManager.h"
#include "script/Bind.h"
#include "script/Lua.h"

namespace kxbind::i {

GenericClass* DeclareLuaThreadManager(const char* name)
{
    using qe::CLuaThreadManager;
    ClassDeclaration<CLuaThreadManager> cls(name);
    cls.Method("Clear", &CLuaThreadManager::Clear)
        .Method("SetLua", &CLuaThreadManager::SetLua)
        .Method("SetTimer", &CLuaThreadManager::SetTimer)
        .Method("Error", &CLuaThreadManager::Error)
        .Method("GetElapsedTime", &CLuaThreadManager::GetElapsedTime);
    return cls;
}

NamespaceDeclaration* DeclareLuaThreadManagerInstance()
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("g_LuaThreadManager");
    ns->AddFunction(DeclareFunction("Instance", &qe::CLuaThreadManager::Instance));
    return ns;
}

} // namespace kxbind::i
