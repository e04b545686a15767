/*
 * Keeps the renderer's current drawing state and turns source vertices into clipped back-buffer
 * vertices. PushState and PopState move the five stacks together, while the single-stack calls
 * move one. SetClipPoly stores regions in back-buffer pixels, and TransformAndClip takes vertices
 * through the same two matrices, so ClipPolygon compares like with like. An empty clip stack means
 * no clipping, whereas an empty region on top means nothing is visible. Triangles are cut through
 * ClipToRegion, lines through ClipSegment.
 */
#include "graphics/device/RenderStateStack.h"

#include "core/diag/Logger.h"
#include "graphics/device/ConvexClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx::graphics {
namespace {

using misc::ConvexPoly;
using misc::Vector;

template <class T>
void PushCopy(misc::CFixedStack<T>& stack, const char* what)
{
    // Of the five stacks, the clip stack is the one that may be empty, since Reset gives the
    // others a bottom entry; with no clipping there is nothing to copy.
    if (stack.Empty()) {
        return;
    }
    const T top = stack.Top();
    if (!stack.Push(top)) {
        KX_LOG("renderer", diag::LogWarning, "%s stack is full (%d entries); push ignored", what,
               misc::CFixedStack<T>::kCapacity);
    }
}

// The matrix, colour, blend-mode and shader stacks keep their bottom entry: popping it would leave the
// next draw without a state.
template <class T>
void PopKeepingBase(misc::CFixedStack<T>& stack, const char* what)
{
    if (stack.Size() <= 1) {
        KX_LOG("renderer", diag::LogWarning, "%s stack pop without a matching push ignored", what);
        return;
    }
    stack.Pop();
}

bool Near(float a, float b) { return std::fabs(a - b) < 0.5f; }

// The edges of a convex region, its inside kept whichever way its corners run (a repeated corner makes no edge). An
// edge along an axis keeps its coordinate exactly, so that what is cut to it lands exactly on it.
int RegionEdges(const ConvexPoly& region, platform::ClipEdge* edges)
{
    static_assert(ConvexPoly::kMaxPoints <= platform::kMaxClipEdges, "every corner of a region makes an edge");
    const int count = region.Count();
    float area = 0;
    for (int i = 0; i < count; ++i) {
        const Vector<float>& p = region[i];
        const Vector<float>& q = region[(i + 1) % count];
        area += p.X * q.Y - q.X * p.Y;
    }
    // The sum is twice the signed area: corners (0,0), (10,0), (10,10), (0,10) give 200, and the
    // reverse order gives -200. Multiplying the edges by this sign makes both orders yield the
    // same half-planes.
    const float side = area >= 0 ? 1.0f : -1.0f;
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const Vector<float>& p = region[i];
        const Vector<float>& q = region[(i + 1) % count];
        const float dx = (q.X - p.X) * side, dy = (q.Y - p.Y) * side;
        if (dx == 0 && dy == 0)
            continue;
        // Each edge is written as (a, b, c) with a*x + b*y <= c inside. In that square the side
        // from (10,0) to (10,10) has dx = 0 and dy = 10 and becomes (1, 0, 10), that is x <= 10.
        if (dx == 0)
            edges[made++] = {dy > 0 ? 1.0f : -1.0f, 0, dy > 0 ? p.X : -p.X};
        else if (dy == 0)
            edges[made++] = {0, dx > 0 ? -1.0f : 1.0f, dx > 0 ? -p.Y : p.Y};
        else
            edges[made++] = {dy, -dx, dy * p.X - dx * p.Y};
    }
    return made;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

CRenderStateStack::CRenderStateStack() { Reset(); }

// The bottom entries pushed here are what lets the getters call Top() unchecked. The clip stack is
// left empty, and m_screen keeps its value.
void CRenderStateStack::Reset()
{
    m_matrices.Clear();
    m_colors.Clear();
    m_clips.Clear();
    m_blendModes.Clear();
    m_shaders.Clear();
    m_matrices.Push(misc::MatrixIdentity());
    m_colors.Push(Color(255, 255, 255, 255));
    m_blendModes.Push(BlendNormal);
    m_shaders.Push(nullptr);
}

void CRenderStateStack::PushState()
{
    PushCopy(m_matrices, "matrix");
    PushCopy(m_colors, "colour");
    PushCopy(m_blendModes, "blend mode");
    PushCopy(m_clips, "clip");
    PushCopy(m_shaders, "pixel shader");
}

void CRenderStateStack::PopState()
{
    PopKeepingBase(m_matrices, "matrix");
    PopKeepingBase(m_colors, "colour");
    PopKeepingBase(m_blendModes, "blend mode");
    m_clips.Pop(); // an empty clip stack stays empty: the first SetClipPoly of a pushed state pushed it
    PopKeepingBase(m_shaders, "pixel shader");
}

// The left factor acts first, so m applies to source points before the transforms already on the
// stack.
void CRenderStateStack::ApplyMatrix(const misc::FloatMatrix& m) { m_matrices.Top() = m * m_matrices.Top(); }
void CRenderStateStack::PushMatrix() { PushCopy(m_matrices, "matrix"); }
void CRenderStateStack::PopMatrix() { PopKeepingBase(m_matrices, "matrix"); }
void CRenderStateStack::PushColor() { PushCopy(m_colors, "colour"); }
void CRenderStateStack::PopColor() { PopKeepingBase(m_colors, "colour"); }
void CRenderStateStack::PushBlendMode() { PushCopy(m_blendModes, "blend mode"); }
void CRenderStateStack::PopBlendMode() { PopKeepingBase(m_blendModes, "blend mode"); }

void CRenderStateStack::SetScreenTransform(const Vector<float>& scale, const Vector<float>& offset)
{
    // Scale first, then offset: with scale 2 and offset 10, x = 5 lands on 20.
    m_screen = misc::MatrixScale(scale.X, scale.Y) * misc::MatrixTranslation(offset.X, offset.Y);
}

void CRenderStateStack::SetClipPoly(const misc::Poly<4>& quad)
{
    // The region is fixed in back-buffer pixels by the matrices in force now; a later matrix
    // change does not move it.
    const misc::Poly<4> screen = quad * (m_matrices.Top() * m_screen);
    ConvexPoly n;
    for (int i = 0; i < 4; ++i) {
        n.Add(screen.Points[i]);
    }
    if (m_clips.Empty()) {
        if (!m_clips.Push(n)) {
            KX_LOG("renderer", diag::LogWarning, "clip stack is full; clip region ignored");
        }
        return;
    }
    ConvexPoly& current = m_clips.Top();
    if (current.Empty()) {
        return; // nothing can become visible again inside this state
    }
    // Corners are compared in order, so the same rectangle started from another corner takes the
    // intersection below.
    if (current.Count() == n.Count()) {
        bool same = true;
        for (int i = 0; i < n.Count() && same; ++i) {
            same = Near(current[i].X, n[i].X) && Near(current[i].Y, n[i].Y);
        }
        if (same) {
            current = n; // setting the same rectangle again must not shrink it
            return;
        }
    }
    ConvexPoly r = IntersectConvex(current, n);
    // Fewer than three corners enclose nothing. The cleared region stays on the stack, where
    // ClipPolygon drops everything, rather than being taken for no clipping.
    if (r.Count() < 3) {
        r.Clear();
    }
    current = r;
}

void CRenderStateStack::TransformAndClip(Vertex* vertices, int& count, bool skipClip) const
{
    count = std::clamp(count, 0, kMaxVertices);
    const misc::FloatMatrix m = m_matrices.Top() * m_screen;
    for (int i = 0; i < count; ++i) {
        const Vector<float> p = m.TransformPoint({vertices[i].x, vertices[i].y});
        vertices[i].x = p.X;
        vertices[i].y = p.Y;
    }
    // Clipping has to precede the half-pixel shift, because the stored regions are unshifted.
    if (!skipClip) {
        ClipPolygon(vertices, count);
    }
    // Pre-transformed vertices come in the game data's pixel convention (pixel centres at integer coordinates);
    // the half-pixel shift maps them to this device's.
    for (int i = 0; i < count; ++i) {
        vertices[i].x -= 0.5f;
        vertices[i].y -= 0.5f;
    }
}

void CRenderStateStack::ClipToRegion(Vertex* v, int& n, const platform::ClipEdge* edges, int edgeCount) const
{
    // The vertices are read as a triangle list, so a trailing incomplete triangle is dropped: 8
    // becomes 6.
    n -= n % 3;
    static constexpr platform::ClipLayout layout{sizeof(Vertex), 2, 2};
    if (!platform::ClipTriangles(reinterpret_cast<const uint8_t*>(v), uint32_t(n), layout, edges, edgeCount, m_cut))
        return;
    const int cut = int(m_cut.size() / sizeof(Vertex));
    if (cut > kMaxVertices) {
        KX_LOG("renderer", diag::LogWarning, "clipped primitive exceeds %d vertices; the rest was dropped",
               kMaxVertices);
    }
    // 64 - 64 % 3 = 63, so the copy fits the caller's buffer and ends on a whole triangle; a cut
    // of 66 vertices keeps 63.
    n = std::min(cut, kMaxVertices - kMaxVertices % 3);
    std::memcpy(v, m_cut.data(), size_t(n) * sizeof(Vertex));
    // Texture coordinates stay inside the texture whatever the rounding.
    for (int i = 0; i < n; ++i) {
        v[i].u = Clamp01(v[i].u);
        v[i].v = Clamp01(v[i].v);
    }
}

void CRenderStateStack::ClipPolygon(Vertex* v, int& n) const
{
    if (m_clips.Empty()) {
        return;
    }
    const ConvexPoly& region = m_clips.Top();
    if (region.Count() < 3) {
        n = 0;
        return;
    }
    if (n < 2) {
        return;
    }
    n = std::min(n, kMaxVertices);

    // An axis-aligned rectangle whose first side is horizontal, within half a pixel, gets cheap
    // accept and reject tests. One that starts with a vertical side misses this branch and is cut
    // by the general path.
    if (region.Count() == 4 && Near(region[0].Y, region[1].Y) && Near(region[2].Y, region[3].Y) &&
        Near(region[0].X, region[3].X) && Near(region[1].X, region[2].X)) {
        const float left = std::min(region[0].X, region[1].X);
        const float right = std::max(region[0].X, region[1].X);
        const float top = std::min(region[0].Y, region[2].Y);
        const float bottom = std::max(region[0].Y, region[2].Y);
        if (right - left < 0.5f || bottom - top < 0.5f) {
            n = 0;
            return;
        }
        bool allInside = true, allLeft = true, allRight = true, allAbove = true, allBelow = true;
        for (int i = 0; i < n; ++i) {
            const float x = v[i].x, y = v[i].y;
            allInside = allInside && x >= left && x <= right && y >= top && y <= bottom;
            allLeft = allLeft && x <= left;
            allRight = allRight && x >= right;
            allAbove = allAbove && y <= top;
            allBelow = allBelow && y >= bottom;
        }
        if (allInside) {
            return;
        }
        // With all vertices beyond one side, no part of the primitive can reach the inside.
        // Vertices spread over different sides prove nothing, since a large triangle may cover the
        // rectangle, so they go on to the cut.
        if (allLeft || allRight || allAbove || allBelow) {
            n = 0;
            return;
        }
        if (n >= 3) {
            const auto edges = platform::EdgesOf({left, top, right, bottom});
            ClipToRegion(v, n, edges.data(), int(edges.size()));
            return;
        }
    }

    if (n == 2) {
        // A line list caller expects pairs of end points back, so a line is clipped as a segment.
        Vector<float> a{v[0].x, v[0].y}, b{v[1].x, v[1].y};
        float ta = 0, tb = 1;
        if (!ClipSegment(region, a, b, ta, tb)) {
            n = 0;
            return;
        }
        const float du = v[1].u - v[0].u, dv = v[1].v - v[0].v;
        // ta and tb are fractions of the original line, so both ends are computed from the
        // original first vertex, saved before it is overwritten. With u from 0 to 1, ta = 0.25 and
        // tb = 0.75 give u = 0.25 and 0.75.
        const Vertex v0 = v[0];
        v[0].x = a.X;
        v[0].y = a.Y;
        v[0].u = v0.u + du * ta;
        v[0].v = v0.v + dv * ta;
        v[1].x = b.X;
        v[1].y = b.Y;
        v[1].u = v0.u + du * tb;
        v[1].v = v0.v + dv * tb;
        return;
    }

    platform::ClipEdge edges[platform::kMaxClipEdges];
    ClipToRegion(v, n, edges, RegionEdges(region, edges));
}

} // namespace kx::graphics
