// kx.misc.Location: a contour placed at a position and turned by an angle. Made from a Poly4, the
// position is where the diagonals cross and the contour is taken relative to it.

#include "bindings/misc/MiscBinder.h"
#include "core/misc/Geometry.h"
#include "core/misc/Location.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using FV = kx::misc::Vector<float>;
using Poly4 = kx::misc::Poly<4>;
using kx::misc::Location;

Location* FromPoly(const Poly4& p)
{
    auto* made = new Location();
    // Parallel diagonals leave the position at (0, 0).
    kx::misc::GetLinesIntersect(p.Points[0], p.Points[2], p.Points[1], p.Points[3], made->Pos);
    for (int i = 0; i < 4; ++i)
        made->Contour.Points[i] = FV(p.Points[i].X - made->Pos.X, p.Points[i].Y - made->Pos.Y);
    return made;
}

void Scale(Location& l, float sx, float sy) { ScalePoly(l.Contour, sx, sy); }

} // namespace

void DeclareLocation(NamespaceDeclaration& scope)
{
    ClassDeclaration<Location> cls("Location");
    cls.Ctor<>()
        .Ctor<const FV&, const Poly4&, float>()
        .Ctor<const Location&>(nullptr, true)
        .Factory<&FromPoly>()
        .Method("IsContains", &Location::IsContains)
        .Function("Scale", &Scale)
        .Method("GetPolyPos", &Location::GetPolyPos)
        .Method("GetAbsPos", &Location::GetAbsPos)
        .Method("GetPoly", &Location::GetPoly)
        .Member("Pos", &Location::Pos)
        .Member("Contour", &Location::Contour)
        .Member("Angle", &Location::Angle);
    scope.AddClass(cls);
}

} // namespace kx::bindings
