/*
 * Cuts convex polygons and line segments to a convex clip region. Both operations turn each side
 * of the region into a line equation whose value is positive inside, and handle one side after
 * another. A polygon is rebuilt at every side, while a segment only has its visible range
 * narrowed. Both use the same tolerance, and a region of fewer than three points lets nothing
 * through.
 */
#include "graphics/device/ConvexClip.h"

#include "core/diag/Logger.h"

#include <algorithm>
#include <cmath>

namespace kx::graphics {
namespace {

using misc::ConvexPoly;
using misc::Vector;

// Compared with Line::Distance, which is not divided by the side's length: for a side 100 long,
// 0.1 means 0.001 units from the line.
constexpr float kOnLine = 0.1f;

struct Line {
    float a, b, c;
    float Distance(const Vector<float>& p) const { return a * p.X + b * p.Y + c; }
};

// The sign depends on the direction. From (10,0) to (0,0) the line is a=0, b=10, c=0 and the point
// (5,3) gives 30; in the other direction it gives -30.
Line LineThrough(const Vector<float>& s, const Vector<float>& e)
{
    const float a = e.Y - s.Y;
    const float b = s.X - e.X;
    return {a, b, -a * s.X - b * s.Y};
}

// Calls f(line) for each side of the region, ordered so that the inside of every side is where its
// distance is positive.
template <class F>
void ForEachSide(const ConvexPoly& clip, F&& f)
{
    const int n = clip.Count();
    // For orientation 1 the sides are walked backwards, which turns the positive side of each line
    // inwards.
    if (PolyOrientation(clip) == 1) {
        f(LineThrough(clip[0], clip[n - 1]));
        for (int i = n - 1; i >= 1; --i) {
            f(LineThrough(clip[i], clip[i - 1]));
        }
    } else {
        f(LineThrough(clip[n - 1], clip[0]));
        for (int i = 0; i + 1 < n; ++i) {
            f(LineThrough(clip[i], clip[i + 1]));
        }
    }
}

Vector<float> Intersection(const Line& l, const Vector<float>& p, const Vector<float>& q)
{
    // Puts the edge p-q into the same form as the line and solves the two equations together, with
    // D as their determinant.
    const float A = q.Y - p.Y;
    const float B = p.X - q.X;
    const float C = -A * p.X - B * p.Y;
    const float D = l.a * B - l.b * A;
    if (D == 0.0f) {
        return q; // only reachable for a zero-length side; keep the point rather than divide by zero
    }
    return {(l.b * C - B * l.c) / D, (A * l.c - l.a * C) / D};
}

void AddPoint(ConvexPoly& out, const Vector<float>& p)
{
    if (!out.Add(p)) {
        KX_LOG("renderer", diag::LogWarning, "clip polygon holds at most %d points; a point was dropped",
               ConvexPoly::kMaxPoints);
    }
}

// The input and output must be different polygons, because the output is cleared before the input
// is read.
void ClipByLine(const ConvexPoly& in, const Line& line, ConvexPoly& out)
{
    out.Clear();
    const int n = in.Count();
    if (n < 2) {
        return;
    }
    // Starting from the last point makes the closing edge part of the loop.
    Vector<float> prev = in[n - 1];
    float dPrev = line.Distance(prev);
    for (int i = 0; i < n; ++i) {
        const Vector<float> cur = in[i];
        const float dCur = line.Distance(cur);
        const bool curOn = std::fabs(dCur) < kOnLine;
        const bool prevOn = std::fabs(dPrev) < kOnLine;
        const bool curIn = dCur > -kOnLine;
        const bool prevIn = dPrev > -kOnLine;
        // A point close enough to the line is kept unchanged, and no crossing is computed for it,
        // which avoids nearly equal points beside it.
        if (curOn) {
            AddPoint(out, cur);
        } else if (prevOn && !curIn) {
            // leaving from a point on the line: that point is already in the output
        } else if (curIn && prevIn) {
            AddPoint(out, cur);
        } else if (prevIn && !curIn) {
            AddPoint(out, Intersection(line, prev, cur));
        } else if (curIn && !prevIn) {
            AddPoint(out, Intersection(line, prev, cur));
            AddPoint(out, cur);
        }
        prev = cur;
        dPrev = dCur;
    }
}

} // namespace

// Judges by the turn at the first three points only; a turn too slight for the 0.1 limit gives 0.
int PolyOrientation(const ConvexPoly& poly)
{
    if (poly.Count() < 3) {
        return 0;
    }
    const auto& c0 = poly[0];
    const auto& c1 = poly[1];
    const auto& c2 = poly[2];
    const float cross = (c1.X - c0.X) * (c2.Y - c0.Y) - (c2.X - c0.X) * (c1.Y - c0.Y);
    if (cross > 0.1f) {
        return 1;
    }
    if (cross < -0.1f) {
        return -1;
    }
    return 0;
}

ConvexPoly IntersectConvex(const ConvexPoly& clip, const ConvexPoly& subject)
{
    if (clip.Count() < 3) {
        return {};
    }
    ConvexPoly buffers[2];
    buffers[0] = subject;
    int current = 0;
    ForEachSide(clip, [&](const Line& line) {
        // The two buffers swap roles at each side, so the result of one cut is the input of the
        // next. The final polygon can be empty.
        ClipByLine(buffers[current], line, buffers[1 - current]);
        buffers[current].Clear();
        current = 1 - current;
    });
    return buffers[current];
}

bool ClipSegment(const ConvexPoly& clip, Vector<float>& a, Vector<float>& b, float& ta, float& tb)
{
    if (clip.Count() < 3) {
        return false;
    }
    float t0 = 0.0f;
    float t1 = 1.0f;
    bool visible = true;
    ForEachSide(clip, [&](const Line& line) {
        if (!visible) {
            return;
        }
        // Both ends stay unchanged until the loop is over, so t0 and t1 always refer to the full
        // segment.
        const float d0 = line.Distance(a);
        const float d1 = line.Distance(b);
        const bool in0 = d0 > -kOnLine;
        const bool in1 = d1 > -kOnLine;
        if (!in0 && !in1) {
            visible = false;
        } else if (in0 != in1) {
            // Share of the way from a to b at which the line is crossed: distances -30 and 70 give
            // 0.3. An entering crossing raises t0, a leaving one lowers t1.
            const float t = d0 / (d0 - d1);
            if (!in0) {
                t0 = std::max(t0, t);
            } else {
                t1 = std::min(t1, t);
            }
        }
    });
    // If the segment would leave before it enters, it passes the region by. The points, ta and tb
    // are then left untouched.
    if (!visible || t0 > t1) {
        return false;
    }
    // Copied because a is overwritten before b is computed from it.
    const Vector<float> from = a;
    const Vector<float> d{b.X - a.X, b.Y - a.Y};
    a = {from.X + d.X * t0, from.Y + d.Y * t0};
    b = {from.X + d.X * t1, from.Y + d.Y * t1};
    ta = t0;
    tb = t1;
    return true;
}

} // namespace kx::graphics
