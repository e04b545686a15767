// qe.CQuestData and its singleton table g_QuestData: the quest image every level is built from.
#include "bindings/quest/QuestBinder.h"
#include "quest/QuestData.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::Adopt;
using kxbind::i::ClassDeclaration;
using kxbind::i::DeclareFunction;

namespace {

using qe::CQuestData;

void Load(CQuestData& data) { data.Load(); }
// A new level that lives while the script or the quest tree holds it: the script gets a counted pointer of its own
// (it may wrap or insert the level, or drop it), nil when there is no such level.
qe::CLevelPtrT* CreateLevel(const CQuestData& data, const char* id)
{
    qe::CLevelPtrT level = data.CreateLevel(id ? id : "");
    return level ? new qe::CLevelPtrT(std::move(level)) : nullptr;
}

} // namespace

void DeclareQuestData(NamespaceDeclaration& scope)
{
    ClassDeclaration<CQuestData> cls("CQuestData");
    cls.Function("Load", &Load).Function("CreateLevel", &CreateLevel, Adopt(-1));
    scope.AddClass(cls);
}

void DeclareQuestDataInstance(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("g_QuestData");
    ns->AddFunction(DeclareFunction("Instance", &qe::CQuestData::Instance));
    scope.AddNamespace(ns);
}

} // namespace kx::bindings
