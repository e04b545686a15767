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

// Coefficients of the affine function f(x, y) = a*x + b*y + c through three values at three points.
struct Affine {
    float a = 0, b = 0, c = 0;
    float At(float x, float y) const { return a * x + b * y + c; }
};

Affine AffineThrough(const platform::ScreenVertex& p0, const platform::ScreenVertex& p1,
                     const platform::ScreenVertex& p2, float f0, float f1, float f2)
{
    const float dx1 = p1.x - p0.x, dy1 = p1.y - p0.y;
    const float dx2 = p2.x - p0.x, dy2 = p2.y - p0.y;
    const float det = dx1 * dy2 - dx2 * dy1;
    Affine r;
    if (std::fabs(det) < 1e-12f) {
        r.c = f0; // a degenerate triangle covers no area; any constant will do
        return r;
    }
    const float df1 = f1 - f0, df2 = f2 - f0;
    r.a = (df1 * dy2 - df2 * dy1) / det;
    r.b = (df2 * dx1 - df1 * dx2) / det;
    r.c = f0 - r.a * p0.x - r.b * p0.y;
    return r;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

CRenderStateStack::CRenderStateStack() { Reset(); }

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

void CRenderStateStack::ApplyMatrix(const misc::FloatMatrix& m) { m_matrices.Top() = m * m_matrices.Top(); }
void CRenderStateStack::PushMatrix() { PushCopy(m_matrices, "matrix"); }
void CRenderStateStack::PopMatrix() { PopKeepingBase(m_matrices, "matrix"); }
void CRenderStateStack::PushColor() { PushCopy(m_colors, "colour"); }
void CRenderStateStack::PopColor() { PopKeepingBase(m_colors, "colour"); }
void CRenderStateStack::PushBlendMode() { PushCopy(m_blendModes, "blend mode"); }
void CRenderStateStack::PopBlendMode() { PopKeepingBase(m_blendModes, "blend mode"); }

void CRenderStateStack::SetScreenTransform(const Vector<float>& scale, const Vector<float>& offset)
{
    m_screen = misc::MatrixScale(scale.X, scale.Y) * misc::MatrixTranslation(offset.X, offset.Y);
}

void CRenderStateStack::SetClipPoly(const misc::Poly<4>& quad)
{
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
    if (!skipClip) {
        ClipPolygon(vertices, count);
    }
    // Pre-transformed vertices address pixel centres at integer coordinates on the original device.
    for (int i = 0; i < count; ++i) {
        vertices[i].x -= 0.5f;
        vertices[i].y -= 0.5f;
    }
}

void CRenderStateStack::ClipToRect(Vertex* v, int& n, const platform::ClipBounds& rect) const
{
    n -= n % 3;
    static constexpr platform::ClipLayout layout{sizeof(Vertex), 2, 2};
    if (!platform::ClipTrianglesToBounds(reinterpret_cast<const uint8_t*>(v), uint32_t(n), layout, rect, m_cut))
        return;
    const int cut = int(m_cut.size() / sizeof(Vertex));
    if (cut > kMaxVertices) {
        KX_LOG("renderer", diag::LogWarning, "clipped primitive exceeds %d vertices; the rest was dropped",
               kMaxVertices);
    }
    n = std::min(cut, kMaxVertices - kMaxVertices % 3);
    std::memcpy(v, m_cut.data(), size_t(n) * sizeof(Vertex));
    // As the general path does: texture coordinates stay inside the texture whatever the rounding.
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
        if (allLeft || allRight || allAbove || allBelow) {
            n = 0;
            return;
        }
        if (n >= 3) {
            ClipToRect(v, n, {left, top, right, bottom});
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

    Vertex out[kMaxVertices];
    int outCount = 0;
    bool overflow = false;
    for (int k = 0; k + 2 < n; k += 3) {
        const Vertex& t0 = v[k];
        const Vertex& t1 = v[k + 1];
        const Vertex& t2 = v[k + 2];
        ConvexPoly triangle;
        triangle.Add({t0.x, t0.y});
        triangle.Add({t1.x, t1.y});
        triangle.Add({t2.x, t2.y});
        const ConvexPoly p = IntersectConvex(region, triangle);
        if (p.Count() < 3) {
            continue;
        }
        const Affine fu = AffineThrough(t0, t1, t2, t0.u, t1.u, t2.u);
        const Affine fv = AffineThrough(t0, t1, t2, t0.v, t1.v, t2.v);
        // A triangle's colours follow across it as its texture does, channel by channel.
        const bool oneColour = t0.diffuse == t1.diffuse && t0.diffuse == t2.diffuse;
        Affine channels[4];
        for (int k = 0; k < 4 && !oneColour; ++k) {
            const auto channel = [k](const Vertex& c) { return float(c.diffuse >> (8 * k) & 0xFF); };
            channels[k] = AffineThrough(t0, t1, t2, channel(t0), channel(t1), channel(t2));
        }
        auto make = [&](const Vector<float>& pt) {
            Vertex r = t0;
            r.x = pt.X;
            r.y = pt.Y;
            r.u = Clamp01(fu.At(pt.X, pt.Y));
            r.v = Clamp01(fv.At(pt.X, pt.Y));
            if (!oneColour) {
                r.diffuse = 0;
                for (int k = 0; k < 4; ++k)
                    r.diffuse |= uint32_t(std::clamp(channels[k].At(pt.X, pt.Y) + 0.5f, 0.0f, 255.0f)) << (8 * k);
            }
            return r;
        };
        for (int i = 1; i + 1 < p.Count(); ++i) {
            if (outCount + 3 > kMaxVertices) {
                overflow = true;
                break;
            }
            out[outCount++] = make(p[0]);
            out[outCount++] = make(p[i]);
            out[outCount++] = make(p[i + 1]);
        }
    }
    if (overflow) {
        KX_LOG("renderer", diag::LogWarning, "clipped primitive exceeds %d vertices; the rest was dropped",
               kMaxVertices);
    }
    std::copy(out, out + outCount, v);
    n = outCount;
}

} // namespace kx::graphics
