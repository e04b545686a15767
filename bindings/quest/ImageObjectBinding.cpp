// qe.CImageObject: a picture object that scripts can make, point at a declared texture and restart.
#include "bindings/quest/QuestDeclarers.h"
#include "graphics/texture/Texture.h"
#include "quest/objects/ImageObject.h"
#include "script/Bind.h"

namespace kxbind::i {

GenericClass* DeclareQuestImageObject(const char* name)
{
    using qe::CImageObject;
    ClassDeclaration<CImageObject> cls(name);
    cls.Base<qe::CObject>()
        .Ctor<>()
        .Method("SetTextureId", &CImageObject::SetTextureId)
        .Method("SetTexture", &CImageObject::SetTexture)
        .Method("PlayFromStart", &CImageObject::PlayFromStart)
        .Function(
            "GetTotalTime", +[](CImageObject& o) { return o.GetTotalTime(); });
    return cls;
}

} // namespace kxbind::i
