// qe.CAlphaEffect: fades a scene object in or out over a time on a group timer.
#include "bindings/quest/QuestBinder.h"
#include "core/time/GroupTimer.h"
#include "quest/effects/AlphaEffect.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareAlphaEffect(NamespaceDeclaration& scope)
{
    ClassDeclaration<qe::CAlphaEffect> cls("CAlphaEffect");
    cls.Base<qe::CBaseEffect>().Ctor<qe::CBaseSceneObjectPtrT, bool, bool, float, kx::core::CGroupTimer*>();
    scope.AddClass(cls);
}

} // namespace kx::bindings
