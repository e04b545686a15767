// qe.CAreaPoint: one corner of an area, made by scripts from its position.
#include "bindings/quest/QuestBinder.h"
#include "quest/objects/AreaPoint.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

// A corner is a pixel position: the area's hit tests and outline turn it into integers.
qe::CAreaPoint* AtPos(kxbind::i::PixelRange<const kx::misc::Vector<float>&> pos) { return new qe::CAreaPoint(pos); }

} // namespace

void DeclareAreaPoint(NamespaceDeclaration& scope)
{
    using qe::CAreaPoint;
    ClassDeclaration<CAreaPoint> cls("CAreaPoint");
    cls.Factory<&AtPos>()
        .Function(
            "GetPos", +[](const CAreaPoint& p) { return p.GetPos(); })
        .Method("SetPos", kxbind::i::InPixelRange(&CAreaPoint::SetPos));
    scope.AddClass(cls);
}

} // namespace kx::bindings
