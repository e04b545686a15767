// kx.misc.Poly4: four points in contour order. "Point" hands out a reference into the polygon; equality
// allows 0.001 per coordinate. The operators take a modifiable polygon, so a constant one (the contour
// of a constant Location) is refused.

#include "bindings/misc/MiscBinder.h"
#include "bindings/std/StdArgs.h"
#include "core/misc/Geometry.h"
#include "core/misc/Poly.h"

#include <algorithm>
#include <cmath>

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::FailCall;
using kxbind::i::OpAdd;
using kxbind::i::OpEq;
using kxbind::i::OpMul;
using kxbind::i::OpSub;

namespace {

using kx::misc::FloatMatrix;
using FV = kx::misc::Vector<float>;
using IV = kx::misc::Vector<int>;
using FR = kx::misc::Rect<float>;
using Poly4 = kx::misc::Poly<4>;

inline constexpr char kPointIndex[] = "Poly4.Point: the index must be 0 to 3";

// Writing through the result changes the polygon itself, and the reference is good only as long as
// that polygon lives.
FV& PointAt(Poly4& p, unsigned i)
{
    if (i > 3)
        FailCall(kPointIndex);
    return p.Points[i];
}

// The form for constant polygons: the same index check, but the point cannot be changed through
// the result.
const FV& ConstPointAt(const Poly4& p, unsigned i)
{
    if (i > 3)
        FailCall(kPointIndex);
    return p.Points[i];
}

bool Contains(const Poly4& p, float x, float y) { return p.IsContains(x, y); }

// Tests the four corners of inner and not its edges, which settles full containment when outer is
// convex.
bool AllInside(const Poly4& outer, const Poly4& inner)
{
    return std::all_of(std::begin(inner.Points), std::end(inner.Points),
                       [&](const FV& v) { return outer.IsContains(v.X, v.Y); });
}

bool Intersects(const Poly4& a, const Poly4& b)
{
    // Containment is tried both ways first, because a small square wholly inside a large one
    // crosses none of its edges and the loops below would miss it.
    if (AllInside(a, b) || AllInside(b, a))
        return true;
    FV hit;
    // Pairs each edge of a with each edge of b, 16 tests at most. The % 4 closes the contour: for
    // i = 3 the edge runs from point 3 to point 0. The call needs hit for the crossing point,
    // which is not used here.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (kx::misc::GetSegmentsIntersect(a.Points[i], a.Points[(i + 1) % 4], b.Points[j], b.Points[(j + 1) % 4],
                                               hit))
                return true;
    return false;
}

FR BoundingRect(const Poly4& p)
{
    // Starting from the first point, not from zero, keeps the origin out of the result. Points
    // spanning x 5 to 9 and y 2 to 4 give left 5, top 2, width 4, height 2.
    float left = p.Points[0].X, right = left, top = p.Points[0].Y, bottom = top;
    for (const FV& v : p.Points) {
        left = std::min(left, v.X);
        right = std::max(right, v.X);
        top = std::min(top, v.Y);
        bottom = std::max(bottom, v.Y);
    }
    return FR(left, top, right - left, bottom - top);
}

// Applies f to the points of a copy, so the operators built on it return a new polygon and leave
// their operand as it was.
template <class F>
Poly4 Each(const Poly4& p, F f)
{
    Poly4 r = p;
    for (FV& v : r.Points)
        v = f(v);
    return r;
}

bool NearlyEqual(Poly4& a, const Poly4& b)
{
    // Points are compared index by index, so the same square listed from another corner is
    // unequal. The negated <= also makes a NaN coordinate unequal, which a plain > test would let
    // through.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a.Points[i].X - b.Points[i].X) <= 0.001f) ||
            !(std::fabs(a.Points[i].Y - b.Points[i].Y) <= 0.001f))
            return false;
    return true;
}

} // namespace

// Unlike multiplying by a number, this changes the polygon given. A shape away from the origin
// moves as it grows: x from 10 to 20, scaled by 2, becomes 20 to 40.
void ScalePoly(Poly4& p, float sx, float sy)
{
    for (FV& v : p.Points) {
        v.X *= sx;
        v.Y *= sy;
    }
}

void DeclarePoly4(NamespaceDeclaration& scope)
{
    ClassDeclaration<Poly4> cls("Poly4");
    cls.Ctor<>()
        .Ctor<const Poly4&>(nullptr, true)
        .Function("IsContains", &Contains)
        .Function("Point", &ConstPointAt)
        .Function("Point", &PointAt)
        .Function("GetBoundingRect", &BoundingRect)
        .Function("IsIntersects", &Intersects)
        .Function("Scale", &ScalePoly)
        .Operator(
            OpAdd, +[](Poly4& p, const FV& d) { return Each(p, [&](FV v) { return FV(v.X + d.X, v.Y + d.Y); }); })
        .Operator(
            OpAdd, +[](Poly4& p,
                       const IV& d) { return Each(p, [&](FV v) { return FV(v.X + float(d.X), v.Y + float(d.Y)); }); })
        .Operator(
            OpSub, +[](Poly4& p, const FV& d) { return Each(p, [&](FV v) { return FV(v.X - d.X, v.Y - d.Y); }); })
        .Operator(
            OpSub, +[](Poly4& p,
                       const IV& d) { return Each(p, [&](FV v) { return FV(v.X - float(d.X), v.Y - float(d.Y)); }); })
        .Operator(
            OpMul, +[](Poly4& p, const FloatMatrix& m) { return p * m; })
        .Operator(
            OpMul, +[](Poly4& p, float k) { return Each(p, [&](FV v) { return FV(v.X * k, v.Y * k); }); })
        .Operator(OpEq, &NearlyEqual);
    scope.AddClass(cls);
}

} // namespace kx::bindings
