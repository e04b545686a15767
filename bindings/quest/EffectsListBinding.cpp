// qe.CEffectsList and its singleton table g_EffectsList: the running scene effects, updated once a frame.
#include "bindings/quest/QuestDeclarers.h"
#include "quest/effects/EffectsList.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareEffectsList(const char* name)
{
    using qe::CEffectsList;
    ClassDeclaration<CEffectsList> cls(name);
    cls.Ctor<>()
        .Method("Update", &CEffectsList::Update)
        .Method("AddEffect", &CEffectsList::AddEffect)
        .Method("Clear", &CEffectsList::Clear);
    return cls;
}

NamespaceDeclaration* DeclareEffectsListInstance()
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("g_EffectsList");
    ns->AddFunction(DeclareFunction("Instance", &qe::CEffectsList::Instance));
    return ns;
}

} // namespace kxbind::i
