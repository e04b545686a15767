// qe.CBaseEffect: the effect that ends at its first update; the base of the scripts' effects.
#include "bindings/quest/QuestDeclarers.h"
#include "quest/effects/BaseEffect.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareBaseEffect(const char* name)
{
    ClassDeclaration<qe::CBaseEffect> cls(name);
    cls.Ctor<>();
    return cls;
}

} // namespace kxbind::i
