// qe.CImageObject: a picture object that scripts can make, point at a declared texture and restart.
#include "bindings/quest/QuestBinder.h"
#include "graphics/texture/Texture.h"
#include "quest/objects/ImageObject.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareQuestImageObject(NamespaceDeclaration& scope)
{
    using qe::CImageObject;
    ClassDeclaration<CImageObject> cls("CImageObject");
    cls.Base<qe::CObject>()
        .Ctor<>()
        .Method("SetTextureId", &CImageObject::SetTextureId)
        .Method("SetTexture", &CImageObject::SetTexture)
        .Method("PlayFromStart", &CImageObject::PlayFromStart)
        .Function(
            "GetTotalTime", +[](CImageObject& o) { return o.GetTotalTime(); });
    scope.AddClass(cls);
}

} // namespace kx::bindings
