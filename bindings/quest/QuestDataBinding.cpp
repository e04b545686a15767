// qe.CQuestData and its singleton table g_QuestData: the quest image every level is built from.
#include "bindings/quest/QuestDeclarers.h"
#include "quest/QuestData.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareQuestData(const char* name) { return ClassDeclaration<qe::CQuestData>(name); }

NamespaceDeclaration* DeclareQuestDataInstance()
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("g_QuestData");
    ns->AddFunction(DeclareFunction("Instance", &qe::CQuestData::Instance));
    return ns;
}

} // namespace kxbind::i
