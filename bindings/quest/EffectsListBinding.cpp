// qe.CEffectsList and its singleton table g_EffectsList: the running scene effects, updated once a frame.
#include "bindings/quest/QuestBinder.h"
#include "quest/effects/EffectsList.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::ClassDeclaration;
using kxbind::i::DeclareFunction;

// Publishes the effects list in two steps: the class with its calls for adding, updating and
// clearing effects, then a nested table whose Instance function gives scripts the shared list. The
// binder runs them in that order.
void DeclareEffectsList(NamespaceDeclaration& scope)
{
    using qe::CEffectsList;
    ClassDeclaration<CEffectsList> cls("CEffectsList");
    cls.Ctor<>()
        .Method("Update", &CEffectsList::Update)
        .Method("AddEffect", &CEffectsList::AddEffect)
        .Method("Clear", &CEffectsList::Clear);
    scope.AddClass(cls);
}

void DeclareEffectsListInstance(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("g_EffectsList");
    // Bound by address, so the list is looked up when a script calls, not here.
    ns->AddFunction(DeclareFunction("Instance", &qe::CEffectsList::Instance));
    scope.AddNamespace(ns);
}

} // namespace kx::bindings
