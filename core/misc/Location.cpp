/*
 * Answers point queries on the placed quadrilateral. Each query rebuilds the corners through
 * GetPoly and nothing is cached, so a change to Pos, Contour or Angle counts from the next call.
 */
#include "core/misc/Location.h"

#include "core/misc/Geometry.h"
#include "core/misc/VectorMath.h"

namespace kx::misc {

Poly<4> Location::GetPoly() const
{
    const FloatMatrix rotation = MatrixRotation(Angle);
    Poly<4> p;
    for (int i = 0; i < 4; ++i)
        p.Points[i] = rotation.TransformPoint(Contour.Points[i]) + Pos;
    return p;
}

bool Location::IsContains(const Vector<float>& point) const { return GetPoly().IsContains(point.X, point.Y); }

Vector<float> Location::GetPolyPos(const Vector<float>& point) const
{
    return Poly4ConvertToLocalPos(GetPoly(), point);
}

Vector<float> Location::GetAbsPos(const Vector<float>& uv) const { return Poly4ConvertToAbsPos(GetPoly(), uv); }

} // namespace kx::misc
