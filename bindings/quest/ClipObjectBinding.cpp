// qe.CClipObject: a clip placed in a scene; scripts play it and reach its clip.
#include "anim/Clip.h"
#include "bindings/quest/QuestDeclarers.h"
#include "quest/objects/ClipObject.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareQuestClipObject(const char* name)
{
    using qe::CClipObject;
    ClassDeclaration<CClipObject> cls(name);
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
    return cls;
}

} // namespace kxbind::i
