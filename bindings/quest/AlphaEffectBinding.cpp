// qe.CAlphaEffect: fades a scene object in or out over a time on a group timer.
#include "bindings/quest/QuestDeclarers.h"
#include "core/time/GroupTimer.h"
#include "quest/effects/AlphaEffect.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareAlphaEffect(const char* name)
{
    ClassDeclaration<qe::CAlphaEffect> cls(name);
    cls.Base<qe::CBaseEffect>().Ctor<qe::CBaseSceneObjectPtrT, bool, bool, float, kx::core::CGroupTimer*>();
    return cls;
}

} // namespace kxbind::i
