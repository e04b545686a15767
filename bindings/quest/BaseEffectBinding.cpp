// qe.CBaseEffect: the effect that ends at its first update; the base of the scripts' effects.
#include "bindings/quest/QuestBinder.h"
#include "quest/effects/BaseEffect.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareBaseEffect(NamespaceDeclaration& scope)
{
    ClassDeclaration<qe::CBaseEffect> cls("CBaseEffect");
    cls.Ctor<>();
    scope.AddClass(cls);
}

} // namespace kx::bindings
