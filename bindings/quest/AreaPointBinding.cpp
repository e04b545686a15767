// qe.CAreaPoint: one corner of an area, made by scripts from its position.
#include "bindings/quest/QuestBinder.h"
#include "quest/objects/AreaPoint.h"
#include "script/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareAreaPoint(NamespaceDeclaration& scope)
{
    using qe::CAreaPoint;
    ClassDeclaration<CAreaPoint> cls("CAreaPoint");
    cls.Ctor<const kx::misc::Vector<float>&>()
        .Function(
            "GetPos", +[](const CAreaPoint& p) { return p.GetPos(); })
        .Method("SetPos", kxbind::i::InPixelRange(&CAreaPoint::SetPos));
    scope.AddClass(cls);
}

} // namespace kx::bindings
