// The geometry and matrix functions of kx.misc. Matrices apply to row vectors, so T(-c) * M * T(c)
// applies M about the point c.

#include "bindings/misc/MiscBinder.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/Geometry.h"
#include "script/bind/Bind.h"

#include <cmath>

namespace kx::bindings {

using kxbind::i::DeclareFunction;

namespace {

using kx::misc::FloatMatrix;
using FV = kx::misc::Vector<float>;
using Poly4 = kx::misc::Poly<4>;
using FR = kx::misc::Rect<float>;

FV ToLocal(const Poly4& poly, const FV& point) { return kx::misc::Poly4ConvertToLocalPos(poly, point); }
FV ToAbs(const Poly4& poly, const FV& uv) { return kx::misc::Poly4ConvertToAbsPos(poly, uv); }
// The length of the vector, by Pythagoras: (3, 4) gives the root of 9 + 16, which is 5.
float Module(const FV& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }
Poly4 FromRect(const FR& r) { return kx::misc::Poly4FromRect(r); }
// The points are stored in the order given, with no sorting, so the caller must pass them in
// contour order. Two swapped neighbours would make the edges cross.
Poly4 FromPoints(const FV& a, const FV& b, const FV& c, const FV& d)
{
    Poly4 p;
    p.Points[0] = a;
    p.Points[1] = b;
    p.Points[2] = c;
    p.Points[3] = d;
    return p;
}

FloatMatrix Identity() { return kx::misc::MatrixIdentity(); }
FloatMatrix Rotation(float angle) { return kx::misc::MatrixRotation(angle); }
// The leftmost factor acts first: the centre is moved to the origin, the turn is made there, and
// the last factor moves it back. With the centre at (10, 0), the point (10, 0) goes to (0, 0),
// stays there under the turn and returns to (10, 0). Swapping the two translations would turn
// about (-10, 0) instead.
FloatMatrix RotationAbout(float angle, float cx, float cy)
{
    return kx::misc::MatrixTranslation(-cx, -cy) * kx::misc::MatrixRotation(angle) *
           kx::misc::MatrixTranslation(cx, cy);
}
FloatMatrix Translation(float tx, float ty) { return kx::misc::MatrixTranslation(tx, ty); }
FloatMatrix Scale(float sx, float sy) { return kx::misc::MatrixScale(sx, sy); }
// The same three steps as RotationAbout. Scaling by 2 about (10, 0) takes x = 13 to 3, then to 6,
// then to 16, so distances from the centre double and the centre stays put.
FloatMatrix ScaleAbout(float sx, float sy, float cx, float cy)
{
    return kx::misc::MatrixTranslation(-cx, -cy) * kx::misc::MatrixScale(sx, sy) * kx::misc::MatrixTranslation(cx, cy);
}
FloatMatrix Invert(const FloatMatrix& m) { return kx::misc::MatrixInvert(m); }

FV OrthogonalPos(const FV& a, const FV& b, const FV& p) { return kx::misc::GetOrthogonalPos(a, b, p); }
// The answer has two parts: the bool returned and the point left in out, which is why out is a
// modifiable reference while the four end points are constant.
bool LinesIntersect(const FV& a1, const FV& a2, const FV& b1, const FV& b2, FV& out)
{
    return kx::misc::GetLinesIntersect(a1, a2, b1, b2, out);
}
// Both end points come before the two control points, not in the order the curve meets them. Four
// vectors in the wrong order still match the signature, so nothing would report the mistake.
FV BezierPos(const FV& start, const FV& end, const FV& c1, const FV& c2, float t)
{
    return kx::misc::GetBezierPos(start, end, c1, c2, t);
}
// The result is a BoolFloatPair, whose script class BindMisc declares just before this function.
kx::misc::BoolFloatPair Angle(const FV& a, const FV& b, const FV& c) { return kx::misc::GetAngle(a, b, c); }

} // namespace

void DeclarePolygonFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("Poly4ConvertToLocalPos", &ToLocal))
        .AddFunction(DeclareFunction("Poly4ConvertToAbsPos", &ToAbs));
}

void DeclareVectorFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("CalculateFloatVectorModule", &Module));
}

void DeclarePoly4Functions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("Poly4FromRect", &FromRect))
        .AddFunction(DeclareFunction("Poly4FromPoints", &FromPoints));
}

void DeclareMatrixFunctions(NamespaceDeclaration& scope)
{
    // MatrixRotation and MatrixScale are each added twice under one name, and the number of
    // arguments separates the forms: 1 or 3 for a rotation, 2 or 4 for a scale, the longer form
    // adding the centre.
    scope.AddFunction(DeclareFunction("MatrixIdentity", &Identity))
        .AddFunction(DeclareFunction("MatrixRotation", &Rotation))
        .AddFunction(DeclareFunction("MatrixRotation", &RotationAbout))
        .AddFunction(DeclareFunction("MatrixTranslation", &Translation))
        .AddFunction(DeclareFunction("MatrixScale", &Scale))
        .AddFunction(DeclareFunction("MatrixScale", &ScaleAbout))
        .AddFunction(DeclareFunction("MatrixInvert", &Invert));
}

void DeclareLineFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("GetOrthogonalPos", &OrthogonalPos))
        .AddFunction(DeclareFunction("GetLinesIntersect", &LinesIntersect))
        .AddFunction(DeclareFunction("GetBezierPos", &BezierPos));
}

void DeclareAngleFunction(NamespaceDeclaration& scope) { scope.AddFunction(DeclareFunction("GetAngle", &Angle)); }

} // namespace kx::bindings
