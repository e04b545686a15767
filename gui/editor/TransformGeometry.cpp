/*
 * Computes the new outline of a dragged quadrilateral from its saved corners, and holds the
 * rotation and index helpers the frame widget uses. ResizeContour spreads the four corners into
 * eight points, corners at even indices and edge middles at odd ones, and keeps them twice in a
 * Step: P stays as saved while Q takes the result. Corner or Edge then moves the points, Folded
 * rejects a crossed shape, and the even points of Q go back to the caller. Nothing is kept between
 * calls.
 */
#include "gui/editor/TransformGeometry.h"

#include "core/misc/Geometry.h"

#include <algorithm>
#include <cmath>

namespace kx::gui {

using V = misc::Vector<float>;

namespace {

// A ratio whose denominator is below this comes from a degenerate saved frame: the step is refused.
constexpr float MinDenominator = 1e-6f;

V Foot(const V& p, const V& a, const V& b) { return misc::GetOrthogonalPos(a, b, p); }

struct Step {
    V P[8];
    V Q[8];
    int i;
    int S, C, A, MR, CD;
    bool distort;

    int W(int d) const { return WrapIndex(i, d, 8); }

    // The adjacent corner n follows the grabbed one along the line from the opposite corner.
    bool FollowNeighbour(int n)
    {
        // On a square of side 10 with corner (10,10) dragged to (20,20), the neighbour (10,0) has
        // a = (10,0) and b = (20,0), and lands on (20,0).
        const int o = W(4);
        const V a = Foot(P[i], P[o], P[n]);
        const V b = Foot(Q[i], P[o], P[n]);
        const float den = Len(P[i] - a);
        if (den < MinDenominator)
            return false;
        Q[n] = b + (P[n] - a) * (Len(Q[i] - b) / den);
        return true;
    }

    bool Symmetric(int n)
    {
        // Needs Q[n] from FollowNeighbour and an already mirrored Q[o]: it moves Q[n] from its
        // place relative to the old opposite corner to the same place relative to the new one.
        const int o = W(4);
        const V e = Foot(P[o], Q[i], Q[n]);
        const V f = Foot(Q[o], Q[i], Q[n]);
        const float den = Len(P[o] - e);
        if (den < MinDenominator)
            return false;
        Q[n] = f + (Q[n] - e) * (Len(Q[o] - f) / den);
        return true;
    }

    bool Corner(const V& m)
    {
        const int o = W(4);
        if (S || MR) {
            Q[i] = Foot(m, P[o], P[i]);
            if (S && C && !MR) {
                // The corner slides along whichever of its two edges lies nearer the pointer; this
                // replaces the foot on the diagonal set above.
                const V xPlus = Foot(m, P[W(2)], P[i]);
                const V xMinus = Foot(m, P[W(-2)], P[i]);
                const int s = Len(m - xPlus) <= Len(m - xMinus) ? 1 : -1;
                Q[i] = s > 0 ? xPlus : xMinus;
                if (A)
                    Q[W(2 * s)] = P[W(s)] * 2.0f - Q[i];
            }
        }
        if (!distort && !(FollowNeighbour(W(-2)) && FollowNeighbour(W(2))))
            return false;
        if (A) {
            if (!distort) {
                Q[o] = P[o] + (P[i] - Q[i]);
                if (!(Symmetric(W(-2)) && Symmetric(W(2))))
                    return false;
            } else if (!S) {
                Q[o] = P[o] + (P[i] - Q[i]);
            }
        }
        return true;
    }

    void Edge(const V& m)
    {
        const int o = W(4);
        // Without distortion the edge moves along the line between the two opposite middles. With
        // it, bit 1 holds the movement to the edge's own line, which works because Q[W(-1)] and
        // Q[W(1)] still have their saved values here.
        if (!(C && CD))
            Q[i] = Foot(m, P[o], P[i]);
        else if (S)
            Q[i] = Foot(m, Q[W(-1)], Q[W(1)]);
        else
            Q[i] = m;
        const V moved = Q[i] - P[i];
        Q[W(-1)] = P[W(-1)] + moved;
        Q[W(1)] = P[W(1)] + moved;
        if (A) {
            Q[o] = P[o] - moved;
            const V back = Q[o] - P[o];
            Q[W(3)] = P[W(3)] + back;
            Q[W(5)] = P[W(5)] + back;
        }
    }

    // The diagonals must cross between the corners; a comparison with a NaN does not refuse.
    bool Folded() const
    {
        // The crossing lies beyond corner v when it is farther from c than v is. Taking each
        // corner as v in turn covers both ends of both diagonals.
        for (int v = 0; v < 8; v += 2) {
            const int a = (v + 2) % 8, b = (v + 6) % 8, c = (v + 4) % 8;
            V cross;
            misc::GetLinesIntersect(Q[v], Q[c], Q[a], Q[b], cross);
            if (Len(Q[c] - cross) > Len(Q[v] - Q[c]))
                return true;
        }
        return false;
    }
};

} // namespace

float SafeAcos(float cosine) { return std::acos(std::clamp(cosine, -1.0f, 1.0f)); }

V RotateAbout(const V& p, float angle, const V& c)
{
    const float cs = std::cos(angle), sn = std::sin(angle);
    const V r = p - c;
    return {c.X + r.X * cs - r.Y * sn, c.Y + r.X * sn + r.Y * cs};
}

misc::FloatMatrix MatrixRotationAbout(float angle, const V& c)
{
    return misc::MatrixTranslation(-c.X, -c.Y) * misc::MatrixRotation(angle) * misc::MatrixTranslation(c.X, c.Y);
}

int WrapIndex(int i, int d, int n)
{
    // One correction is made, so i + d must lie in -n .. 2n - 1: with n = 8, 6 + 4 gives 2 and 1 -
    // 2 gives 7.
    int r = i + d;
    if (r < 0)
        r += n;
    else if (r > n - 1)
        r -= n;
    return r;
}

misc::Location LocationFromPoly(const misc::Poly<4>& poly)
{
    V centre = (poly[0] + poly[1] + poly[2] + poly[3]) / 4.0f;
    misc::GetLinesIntersect(poly[0], poly[2], poly[1], poly[3], centre);
    misc::Location l;
    l.Pos = centre;
    for (int k = 0; k < 4; ++k)
        l.Contour[k] = poly[k] - centre;
    return l;
}

bool ResizeContour(const misc::Poly<4>& saved, int handle, const V& delta, int modifiers, int transformFlags,
                   misc::Poly<4>& out)
{
    // Corners on one point or one line leave nothing to scale from.
    float doubleArea = 0;
    for (int k = 0; k < 4; ++k)
        doubleArea += saved[k].X * saved[(k + 1) % 4].Y - saved[(k + 1) % 4].X * saved[k].Y;
    if (std::fabs(doubleArea) < MinDenominator)
        return false;
    Step s{};
    s.i = handle & 7;
    for (int k = 0; k < 4; ++k) {
        s.P[2 * k] = saved[k];
        s.P[2 * k + 1] = saved[k] + (saved[(k + 1) % 4] - saved[k]) / 2.0f;
    }
    for (int k = 0; k < 8; ++k)
        s.Q[k] = s.P[k];
    s.S = modifiers & 1;
    s.C = modifiers & 2;
    s.A = modifiers & 4;
    // The 8 and 4 are FlagMaintainRatio and FlagCanDistort of CTransformationWidget, so the two
    // places must change together.
    s.MR = transformFlags & 8;
    s.CD = transformFlags & 4;
    s.distort = s.C && !s.MR && s.CD;
    const V m = s.P[s.i] + delta;
    s.Q[s.i] = m;
    if (s.i % 2 == 0) {
        if (!s.Corner(m))
            return false;
    } else {
        s.Edge(m);
    }
    if (s.Folded())
        return false;
    // out is written only here, so a refused step leaves the caller's contour untouched.
    for (int k = 0; k < 4; ++k)
        out[k] = s.Q[2 * k];
    return true;
}

} // namespace kx::gui
