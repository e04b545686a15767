/*
 * Builds a chain of cubic Bezier curves from nodes and measures it, so that a distance along it
 * can be turned into a point and back. Nodes and samples are held relative to the location, while
 * lengths are world distances taken when a segment is computed. Adding a node, or opening or
 * closing the path, changes the segment list, in which the closing segment, if there is one, comes
 * last. Refit changes the frame the nodes are expressed in, not the curve they describe.
 */
#include "anim/BezierPath.h"

#include "core/misc/Geometry.h"
#include "core/misc/VectorMath.h"
#include "graphics/Renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kx::misc::anim {

namespace {

float Distance(const Vector<float>& a, const Vector<float>& b) { return std::sqrt(ModSqr(a - b)); }

bool InUnitSquare(const Vector<float>& p) { return p.X >= 0 && p.X <= 1 && p.Y >= 0 && p.Y <= 1; }

} // namespace

CBezierPath::CBezierPath() { m_location.Contour = Poly4FromRect({0, 0, 1, 1}); }

CBezierPath::CBezierPath(const CBezierPath& other) { *this = other; }

CBezierPath& CBezierPath::operator=(const CBezierPath& other)
{
    if (this == &other)
        return *this;
    // The segments are rebuilt from the nodes, as adding them one by one does.
    m_nodes.clear();
    m_segments.clear();
    // AddNode needs both of these first: the flag decides whether a closing segment is made, and
    // the lengths are measured under the location.
    m_closed = other.m_closed;
    m_location = other.m_location;
    m_length = other.m_length;
    for (const Node& node : other.m_nodes)
        AddNode(node);
    return *this;
}

// The control points are converted to world space before the curve is evaluated, so the result
// follows the present location. t is the curve's own parameter, not a share of its length.
Vector<float> CBezierPath::CurvePoint(const Segment& s, float t) const
{
    const Node& a = m_nodes[s.from];
    const Node& b = m_nodes[s.to];
    const Poly<4> poly = m_location.GetPoly();
    return GetBezierPos(Poly4ConvertToAbsPos(poly, a.anchor), Poly4ConvertToAbsPos(poly, b.anchor),
                        Poly4ConvertToAbsPos(poly, a.control1), Poly4ConvertToAbsPos(poly, b.control2), t);
}

Vector<float> CBezierPath::Sample(const Segment& s, int j) const
{
    // The stored samples leave out both ends, so these come from the anchors, and sample j sits at
    // index j - 1.
    if (j == 0)
        return World(m_nodes[s.from].anchor);
    if (j == Pieces)
        return World(m_nodes[s.to].anchor);
    return World(s.samples[size_t(j - 1)]);
}

// Walks the curve in 16 steps and adds up the straight distances: lengths[0] covers t = 0 to 1/16
// and lengths[15] the whole segment. Both nodes must already be in m_nodes.
void CBezierPath::ComputeSegment(Segment& s) const
{
    const Poly<4> poly = m_location.GetPoly();
    const Node& a = m_nodes[s.from];
    const Node& b = m_nodes[s.to];
    const Vector<float> start = Poly4ConvertToAbsPos(poly, a.anchor);
    const Vector<float> end = Poly4ConvertToAbsPos(poly, b.anchor);
    const Vector<float> c1 = Poly4ConvertToAbsPos(poly, a.control1);
    const Vector<float> c2 = Poly4ConvertToAbsPos(poly, b.control2);
    float length = 0;
    Vector<float> previous = start;
    for (int i = 1; i < Pieces; ++i) {
        const Vector<float> p = GetBezierPos(start, end, c1, c2, float(i) / Pieces);
        length += Distance(p, previous);
        s.lengths[size_t(i - 1)] = length;
        s.samples[size_t(i - 1)] = Poly4ConvertToLocalPos(poly, p);
        previous = p;
    }
    length += Distance(end, previous);
    s.lengths[Pieces - 1] = length;
}

void CBezierPath::AppendSegment(size_t from, size_t to)
{
    Segment s{from, to, {}, {}};
    ComputeSegment(s);
    m_segments.push_back(s);
}

void CBezierPath::UpdateLength()
{
    m_length = 0;
    for (const Segment& s : m_segments)
        m_length += s.lengths[Pieces - 1];
}

void CBezierPath::AddNode(const Node& node)
{
    if (!InUnitSquare(node.anchor))
        return;
    m_nodes.push_back(node);
    if (m_nodes.size() < 2)
        return;
    // The old closing segment starts at a node that is no longer the last. With nodes 0 and 1 the
    // segments are 0-1 and 1-0; adding node 2 drops 1-0 and appends 1-2 and 2-0.
    if (m_closed && !m_segments.empty())
        m_segments.pop_back();
    AppendSegment(m_nodes.size() - 2, m_nodes.size() - 1);
    if (m_closed)
        AppendSegment(m_nodes.size() - 1, 0);
    UpdateLength();
}

void CBezierPath::SetClosed(bool closed)
{
    if (m_closed && !closed && !m_segments.empty()) {
        m_segments.pop_back();
        Refit();
    } else if (!m_closed && closed && m_nodes.size() >= 2) {
        AppendSegment(m_nodes.size() - 1, 0);
        Refit();
    }
    m_closed = closed;
}

// These are the bounds of the sampled points, not of the exact curve, which may bulge a little
// between two samples. Without segments the rectangle is empty.
Rect<float> CBezierPath::GetBounds() const
{
    if (m_nodes.empty() || m_segments.empty())
        return {};
    Vector<float> lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
    const auto add = [&](const Vector<float>& p) {
        lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y)};
        hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y)};
    };
    for (const Segment& s : m_segments)
        for (int j = 0; j <= Pieces; ++j)
            add(Sample(s, j));
    return {lo.X, lo.Y, hi.X - lo.X, hi.Y - lo.Y};
}

void CBezierPath::Refit()
{
    const Rect<float> b = GetBounds();
    // A flat path, such as a horizontal line, has no height to divide by and keeps its nodes and
    // location.
    if (std::fabs(b.Width) < 0.001f || std::fabs(b.Height) < 0.001f)
        return;
    const auto relative = [&](const Vector<float>& p) {
        const Vector<float> w = World(p);
        return Vector<float>((w.X - b.X) / b.Width, (w.Y - b.Y) / b.Height);
    };
    // World still uses the old location here, so every node has to be converted before m_location
    // changes below.
    for (Node& n : m_nodes)
        n = {relative(n.control1), relative(n.control2), relative(n.anchor)};
    // The contour is centred on the position: bounds of 10, 20, 40, 20 give the position 30, 30
    // and the contour -20, -10, 40, 20.
    const Vector<float> c(b.X + b.Width / 2, b.Y + b.Height / 2);
    m_location.Pos = c;
    m_location.Contour = Poly4FromRect({b.X - c.X, b.Y - c.Y, b.Width, b.Height});
    m_location.Angle = 0;
    // The stored samples are still relative to the old location.
    for (Segment& s : m_segments)
        ComputeSegment(s);
    UpdateLength();
}

// Finds the segment and then the piece that holds the wanted distance, and interpolates t linearly
// inside that piece. With lengths 2 and 5 and r = 3.5, piece 1 is half used up, so t = (0.5 + 1) /
// 16, about 0.094.
Vector<float> CBezierPath::PointAt(float k) const
{
    const float target = std::clamp(k, 0.0f, 1.0f) * m_length;
    float acc = 0;
    for (const Segment& s : m_segments) {
        const float length = s.lengths[Pieces - 1];
        if (target <= acc + length) {
            const float r = target - acc;
            for (int j = 0; j < Pieces; ++j) {
                // The tolerance lets a distance that rounding has put just past the last length
                // still find a piece; the clamp below keeps t from exceeding 1.
                if (s.lengths[size_t(j)] + 0.001f >= r) {
                    const float start = j == 0 ? 0.0f : s.lengths[size_t(j - 1)];
                    const float piece = s.lengths[size_t(j)] - start;
                    // A piece of no length (all nodes at one point) has its start as every point.
                    const float within = piece > 0 ? (r - start) / piece : 0.0f;
                    return CurvePoint(s, std::clamp((within + float(j)) / Pieces, 0.0f, 1.0f));
                }
            }
            return {-1, -1};
        }
        acc += length;
    }
    return {-1, -1};
}

// Projects q onto every straight piece and keeps the closest hit, so the answer is as fine as the
// sampling, not that of the exact curve.
float CBezierPath::NearestParameter(const Vector<float>& q, Vector<float>& offset) const
{
    if (m_segments.empty())
        return 0;
    const Poly<4> poly = m_location.GetPoly();
    const auto world = [&](const Segment& s, int j) {
        if (j == 0)
            return Poly4ConvertToAbsPos(poly, m_nodes[s.from].anchor);
        if (j == Pieces)
            return Poly4ConvertToAbsPos(poly, m_nodes[s.to].anchor);
        return Poly4ConvertToAbsPos(poly, s.samples[size_t(j - 1)]);
    };
    // The path's start is the first candidate, at parameter 0, and later ones must be strictly
    // closer. On a closed path a hit at the joint is therefore reported as 0, not 1.
    offset = world(m_segments.front(), 0) - q;
    float best = std::sqrt(ModSqr(offset));
    float k = 0;
    float acc = 0;
    for (const Segment& s : m_segments) {
        Vector<float> q0 = world(s, 0);
        for (int j = 0; j < Pieces; ++j) {
            const Vector<float> q1 = world(s, j + 1);
            const Vector<float> c = GetNearestPointOnSegment(q0, q1, q);
            const float d = Distance(c, q);
            if (d < best) {
                best = d;
                // The parameter adds the length before the segment, the length before the piece
                // and the distance inside it: 10 + 3 + 1 on a path of length 28 gives 0.5.
                offset = c - q;
                // A path of no length has one point, at parameter 0.
                k = m_length > 0 ? (acc + (j == 0 ? 0.0f : s.lengths[size_t(j - 1)]) + Distance(c, q0)) / m_length
                                 : 0.0f;
            }
            q0 = q1;
        }
        acc += s.lengths[Pieces - 1];
    }
    return k;
}

void CBezierPath::Draw(graphics::CRenderer* renderer, const graphics::Color& color) const
{
    if (!renderer)
        return;
    for (const Segment& s : m_segments)
        for (int j = 0; j < Pieces; ++j)
            renderer->RenderLine(Sample(s, j), Sample(s, j + 1), color);
    for (const Node& n : m_nodes) {
        const Vector<float> a = World(n.anchor);
        renderer->RenderRect({a.X - 2, a.Y - 2, 4, 4}, color);
    }
}

} // namespace kx::misc::anim
