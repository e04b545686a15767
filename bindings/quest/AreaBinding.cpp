// qe.CArea: a clickable polygon of corner points. Scripts walk, add and remove its corners and ask the editor's
// geometry questions.
#include "bindings/quest/QuestArgs.h"
#include "bindings/quest/QuestBinder.h"
#include "bindings/quest/QuestIterator.h"
#include "quest/objects/Area.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using qe::CArea;
using qe::CAreaPoint;
using Vector = kx::misc::Vector<float>;

// An empty corner would be read by every hit test: refused.
void InsertPoint(CArea& area, qe::CAreaPointPtrT point, CAreaPoint* after)
{
    // A null refusal means the insertion may go ahead; an empty point sets the reason that is
    // reported in its place.
    const char* refusal = point ? nullptr : "no point";
    // The point is moved away here, so the test for an empty one has to stay above this call. The
    // value of after is passed on as it came, null included.
    kx::bindings::InsertUnlessRefused(area, &CArea::InsertPoint, std::move(point), after, "qe.CArea.InsertPoint",
                                      refusal);
}

} // namespace

void DeclareArea(NamespaceDeclaration& scope)
{
    namespace rows = kx::bindings;
    using List = CArea::Points;
    ClassDeclaration<CArea> cls("CArea");
    // The two queries with an out parameter hand the member a reference to the script's own vector
    // and also return the member's result, so a script has to supply a vector to be filled.
    // GetPoints is registered twice, once for walking the corners of a changeable area and once
    // for a constant one; both go through CArea::GetPoints.
    cls.Base<qe::CSceneObject>()
        .Ctor<>()
        .Function(
            "PointIsNearToContour", +[](CArea& a, const Vector& p) { return a.PointIsNearToContour(p); })
        .Function(
            "GetNearestPoint", +[](CArea& a, const Vector& p) { return a.GetNearestPoint(p); })
        .Function(
            "GetNearestPointOnBorder",
            +[](CArea& a, const Vector& p, Vector& out) { return a.GetNearestPointOnBorder(p, out); })
        .Function(
            "GetNearestIntersect", +[](CArea& a, const Vector& from, const Vector& to, const Vector& ref,
                                       Vector& out) { return a.GetNearestIntersect(from, to, ref, out); })
        .Method("UpdatePosition", &CArea::UpdatePosition)
        .Function("InsertPoint", &InsertPoint)
        .Method("RemovePoint", &CArea::RemovePoint)
        .Method("EnumPoints", &CArea::EnumPoints)
        .Function("GetPoints", &rows::Walk<CArea, List, &CArea::GetPoints>)
        .Function("GetPoints", &rows::ConstWalk<CArea, List, &CArea::GetPoints>);
    scope.AddClass(cls);
}

} // namespace kx::bindings
