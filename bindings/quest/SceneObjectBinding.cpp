// qe.CSceneObject: declares nine placement operations of its base again, so that on any scene object they are
// found here first, and adds the (unused) sound name.
#include "bindings/quest/QuestBinder.h"
#include "bindings/quest/SceneObjectRows.h"
#include "quest/objects/SceneObject.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareSceneObject(NamespaceDeclaration& scope)
{
    namespace rows = kx::bindings;
    using qe::CBaseSceneObject;
    using qe::CSceneObject;
    ClassDeclaration<CSceneObject> cls("CSceneObject");
    cls.Base<CBaseSceneObject>()
        .Method("GetSourceId", &CBaseSceneObject::GetSourceId)
        .Method("GetPos", &CBaseSceneObject::GetPos)
        .Method("GetAngle", &CBaseSceneObject::GetAngle)
        .Method("SetAngle", kxbind::i::InPixelRange(&CBaseSceneObject::SetAngle))
        .Method("SetPos", kxbind::i::InPixelRange(&CBaseSceneObject::SetPos))
        .Method("SetSize", kxbind::i::InPixelRange(&CBaseSceneObject::SetSize))
        .Method("GetSize", &CBaseSceneObject::GetSize)
        .Function("GetColor", &rows::GetColor)
        .Function("SetColor", &rows::SetColor)
        .Method("GetSound", &CSceneObject::GetSound)
        .Method("SetSound", &CSceneObject::SetSound);
    scope.AddClass(cls);
}

} // namespace kx::bindings
