// qe.CObject: a scene thing with its own placement. Its by-value SetPos hides the base's on objects of this class
// and below; both store the same position.
#include "bindings/quest/QuestBinder.h"
#include "quest/objects/Object.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using qe::CObject;
using Vector = kx::misc::Vector<float>;

Vector GetSourceSize(const CObject& o) { return o.GetSourceSize(); }
void SetPos(CObject& o, kxbind::i::PixelRange<Vector> pos) { o.SetPos(pos); }

} // namespace

void DeclareObject(NamespaceDeclaration& scope)
{
    using qe::CBaseSceneObject;
    ClassDeclaration<CObject> cls("CObject");
    cls.Base<qe::CSceneObject>()
        .Function("GetSourceSize", &GetSourceSize)
        .Function("SetPos", &SetPos)
        .Method("GetSize", &CBaseSceneObject::GetSize)
        .Method("SetSize", kxbind::i::InPixelRange(&CBaseSceneObject::SetSize));
    scope.AddClass(cls);
}

} // namespace kx::bindings
