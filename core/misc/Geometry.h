#pragma once
// Plane geometry on float vectors and quadrilaterals. All arithmetic is in 32-bit floats; tolerances are 0.001.

#include "core/misc/Poly.h"
#include "core/misc/Vector.h"

#include <utility>

namespace kx::misc {

using BoolFloatPair = std::pair<bool, float>;

// Foot of the perpendicular from p to the line through a and b.
Vector<float> GetOrthogonalPos(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p);
Vector<float> GetNearestPointOnSegment(const Vector<float>& a, const Vector<float>& b, const Vector<float>& p);
// Whether the lines a-b and c-d meet; the point goes to out (unchanged when they are parallel).
bool GetLinesIntersect(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c, const Vector<float>& d,
                       Vector<float>& out);
// Whether the segments meet strictly inside both.
bool GetSegmentsIntersect(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c,
                          const Vector<float>& d, Vector<float>& out);
// Whether p is nearer than |b - a| to both a and b.
bool IsBetween(const Vector<float>& p, const Vector<float>& a, const Vector<float>& b);
// The cubic Bezier point; note the order: start, end, first control, second control.
Vector<float> GetBezierPos(const Vector<float>& start, const Vector<float>& end, const Vector<float>& control1,
                           const Vector<float>& control2, float t);
// The signed angle at a from b to c; (false, 0) when b or c coincides with a.
BoolFloatPair GetAngle(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c);
// The point with local coordinates uv inside the quadrilateral, and the local coordinates of a point.
Vector<float> Poly4ConvertToAbsPos(const Poly<4>& poly, const Vector<float>& uv);
Vector<float> Poly4ConvertToLocalPos(const Poly<4>& poly, const Vector<float>& p);

} // namespace kx::misc
