// qe.CLuaThreadManager and its singleton table g_LuaThreadManager: the Lua threads that object scripts run in.
#include "bindings/quest/QuestDeclarers.h"
#include "quest/LuaThreadManager.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareLuaThreadManager(const char* name) { return ClassDeclaration<qe::CLuaThreadManager>(name); }

NamespaceDeclaration* DeclareLuaThreadManagerInstance()
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("g_LuaThreadManager");
    ns->AddFunction(DeclareFunction("Instance", &qe::CLuaThreadManager::Instance));
    return ns;
}

} // namespace kxbind::i
