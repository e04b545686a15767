/*
 * Computes feet of perpendiculars, intersections, Bezier points, signed angles and the mapping
 * between a quadrilateral's local coordinates and the plane. The line intersection is the shared
 * base: the segment test adds range checks to it, the local-to-plane mapping crosses two lines
 * with it, and the reverse mapping uses it to tell parallel edges from slanted ones. No state is
 * kept between calls.
 */
#include "core/misc/Geometry.h"

#include "core/misc/FloatMatrix.h"
#include "core/misc/VectorMath.h"

#include <cmath>

namespace kx::misc {

namespace {

constexpr float Tolerance = 0.001f;
// Compared with squared distances, so points within 0.1 of a corner snap to it.
constexpr float SnapDistanceSqr = 0.01f;
constexpr float RetryAngle = 0.17452778f;
constexpr int MaxAttempts = 10;

using V = Vector<float>;

float Length(const V& v) { return CalculateFloatVectorModule(v); }

// The parameter of p along the direction a -> b of the quadrilateral whose opposite edges are a-c and b-d.
float LocalCoordinate(V a, V b, V c, V d, V p)
{
    if (ModSqr(a - p) < SnapDistanceSqr || ModSqr(c - p) < SnapDistanceSqr)
        return 0;
    if (ModSqr(b - p) < SnapDistanceSqr || ModSqr(d - p) < SnapDistanceSqr)
        return 1;

    V unused;
    // With parallel edges the coordinate is a ratio of distances along the perpendicular from a to
    // line b-d.
    if (!GetLinesIntersect(a, c, b, d, unused)) {
        const V f1 = GetOrthogonalPos(b, d, a);
        const V f2 = GetOrthogonalPos(a, f1, p);
        const float along = Length(a - f1);
        // Here a lies on line b-d, so there is no width to divide by.
        if (along == 0)
            return 0;
        float r = Length(a - f2) / along;
        const float gap = ModSqr(f1 - f2);
        // Distances carry no sign: when f1-f2 is longer than both other stretches, f2 lies behind
        // a, so the coordinate is negative.
        if (ModSqr(a - f1) < gap && ModSqr(a - f2) < gap)
            r = -r;
        return r;
    }

    const FloatMatrix turn = MatrixRotation(RetryAngle);
    for (int attempt = 0; attempt < MaxAttempts; ++attempt) {
        const float k1 = c.Y - a.Y, k2 = d.Y - c.Y - b.Y + a.Y, k3 = c.X - a.X, k4 = d.X - c.X - b.X + a.X;
        const float k5 = p.Y - a.Y, k6 = b.Y - a.Y, k7 = p.X - a.X, k8 = b.X - a.X;
        const float qa = k6 * k4 - k2 * k8;
        if (std::fabs(qa) < Tolerance) {
            // A degenerate quadratic in this orientation: turn everything about the origin and try again.
            a = turn.TransformPoint(a);
            b = turn.TransformPoint(b);
            c = turn.TransformPoint(c);
            d = turn.TransformPoint(d);
            p = turn.TransformPoint(p);
            continue;
        }
        // The quadratic in r states that p lies on the line joining a + (b - a) * r and c + (d -
        // c) * r.
        const float qb = k6 * k3 + k2 * k7 - k1 * k8 - k5 * k4;
        const float qc = k1 * k7 - k5 * k3;
        // A point far outside a strongly distorted quadrilateral has no real root; the nearest real
        // answer is the double root, not a NaN.
        float disc = qb * qb - 4 * qa * qc;
        if (disc < 0)
            disc = 0;
        const float root = std::sqrt(disc);
        const float r1 = (-qb + root) / (2 * qa);
        const float r2 = (-qb - root) / (2 * qa);
        // Both roots put p on the joining line, but it may lie beyond the segment; the root whose
        // segment passes nearer to p wins.
        const auto distance = [&](float r) {
            const V e1 = a + (b - a) * r;
            const V e2 = c + (d - c) * r;
            return Length(p - GetNearestPointOnSegment(e1, e2, p));
        };
        return distance(r1) < distance(r2) ? r1 : r2;
    }
    return 0.5f;
}

} // namespace

V GetOrthogonalPos(const V& a, const V& b, const V& p)
{
    // Steep and flat lines are handled first, since the general formula divides by both the X
    // difference and the slope k.
    if (std::fabs(b.X - a.X) < Tolerance)
        return {a.X, p.Y};
    if (std::fabs(b.Y - a.Y) < Tolerance)
        return {p.X, a.Y};
    const float k = (b.Y - a.Y) / (b.X - a.X);
    const float c = a.Y - a.X * k;
    const float x = ((p.X / k + p.Y) - c) / (1 / k + k);
    return {x, k * x + c};
}

V GetNearestPointOnSegment(const V& a, const V& b, const V& p)
{
    const V f = GetOrthogonalPos(a, b, p);
    const float length = Length(b - a);
    const float fromA = Length(a - f);
    const float fromB = Length(b - f);
    // A foot nearer than the full length to both ends lies inside the segment. For (0,0)-(10,0)
    // and p (13,4) the foot (13,0) is 13 from a, so b, only 3 away, is returned.
    if (fromA < length && fromB < length)
        return f;
    return fromB <= fromA ? b : a;
}

bool GetLinesIntersect(const V& a, const V& b, const V& c, const V& d, V& out)
{
    const float den = (b.X - a.X) * (d.Y - c.Y) - (b.Y - a.Y) * (d.X - c.X);
    if (std::fabs(den) < Tolerance)
        return false;
    // t is not limited to 0..1, so the point may lie outside both segments.
    const float t = ((a.Y - c.Y) * (d.X - c.X) - (a.X - c.X) * (d.Y - c.Y)) / den;
    out = a + (b - a) * t;
    return true;
}

bool IsBetween(const V& p, const V& a, const V& b)
{
    const float span = ModSqr(b - a);
    // The strict comparison excludes the ends themselves, and nothing is between two equal points.
    return ModSqr(a - p) < span && ModSqr(b - p) < span;
}

bool GetSegmentsIntersect(const V& a, const V& b, const V& c, const V& d, V& out)
{
    // When the lines meet outside a segment the result is false, yet out has already been
    // overwritten.
    return GetLinesIntersect(a, b, c, d, out) && IsBetween(out, a, b) && IsBetween(out, c, d);
}

V GetBezierPos(const V& start, const V& end, const V& control1, const V& control2, float t)
{
    // The weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const float s = 1 - t;
    return start * (s * s * s) + control1 * (3 * s * s * t) + control2 * (3 * s * t * t) + end * (t * t * t);
}

BoolFloatPair GetAngle(const V& a, const V& b, const V& c)
{
    const V u = b - a;
    const V v = c - a;
    const V w = c - b;
    const float lu = Length(u);
    const float lv = Length(v);
    if (lu < Tolerance || lv < Tolerance)
        return {false, 0.0f};
    // Law of cosines; rounding can push the quotient just past 1 or -1, where acos would give NaN.
    const float cosine = Clamp((ModSqr(u) + ModSqr(v) - ModSqr(w)) / (2 * lu * lv), -1, 1);
    const float theta = std::acos(cosine);
    const V plus = MatrixRotation(theta).TransformPoint(u);
    const V minus = MatrixRotation(-theta).TransformPoint(u);
    // The sign is that of the turn from c to b in the rotation matrix's sense; scripts rely on it.
    const float angle = Length(minus - v) > Length(plus - v) ? -theta : theta;
    return {true, angle};
}

V Poly4ConvertToAbsPos(const Poly<4>& poly, const V& uv)
{
    const V* p = poly.Points;
    const V a = p[0] + (p[1] - p[0]) * uv.X;
    const V b = p[3] + (p[2] - p[3]) * uv.X;
    const V c = p[0] + (p[3] - p[0]) * uv.Y;
    const V d = p[1] + (p[2] - p[1]) * uv.Y;
    // Kept as the answer when the two cross lines are parallel, as in a collapsed quadrilateral.
    V out = a;
    GetLinesIntersect(a, b, c, d, out);
    return out;
}

V Poly4ConvertToLocalPos(const Poly<4>& poly, const V& point)
{
    const V* p = poly.Points;
    // The second call swaps the middle corners to measure along 0 to 3. In a square of side 10
    // from the origin, (3,6) gives (0.3, 0.6).
    return {LocalCoordinate(p[0], p[1], p[3], p[2], point), LocalCoordinate(p[0], p[3], p[1], p[2], point)};
}

} // namespace kx::misc
