// qe.CClipObject: a clip placed in a scene; scripts play it and reach its clip.
#include "anim/Clip.h"
#include "bindings/quest/QuestBinder.h"
#include "quest/objects/ClipObject.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

// Builds the script class for clip objects and adds it to the scope it is given, which the binder
// makes qe. A script can construct one with no arguments, pick its clip by id, then drive
// playback. Members of CObject come through the Base row, and the binder declares that class
// earlier.
void DeclareQuestClipObject(NamespaceDeclaration& scope)
{
    using qe::CClipObject;
    ClassDeclaration<CClipObject> cls("CClipObject");
    cls.Base<qe::CObject>()
        .Ctor<>()
        .Method("GetClip", &CClipObject::GetClip)
        .Method("SetClipId", &CClipObject::SetClipId)
        .Method("GetClipTime", &CClipObject::GetClipTime)
        .Method("Play", &CClipObject::Play)
        .Method("Stop", &CClipObject::Stop)
        .Method("Pause", &CClipObject::Pause)
        .Method("DisableSounds", &CClipObject::DisableSounds)
        .Method("UseAlpha", &CClipObject::UseAlpha)
        .Method("IsUsingAlpha", &CClipObject::IsUsingAlpha);
    scope.AddClass(cls);
}

} // namespace kx::bindings
