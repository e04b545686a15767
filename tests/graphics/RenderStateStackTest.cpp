/*
 * Checks the stack that holds drawing state (colour, matrix, blend mode, pixel shader and clip
 * region) and the clipping of vertices against that region. Matrices and clip polygons build on
 * what is already set, and a pop brings the earlier state back. The clip region is kept in back
 * buffer pixels, so the screen transform and matrix must be set before a clip polygon. ClipPolygon
 * and TransformAndClip rewrite the vertex array and its count in place and may add triangles,
 * which is why the tests pass arrays of kMaxVertices.
 */
#include "graphics/device/RenderStateStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using kx::graphics::Color;
using kx::graphics::CRenderStateStack;
using kx::misc::FloatMatrix;
using kx::misc::Poly;
using kx::misc::Vector;
using Vertex = CRenderStateStack::Vertex;

Poly<4> Quad(float x, float y, float w, float h) { return kx::misc::Poly4FromRect({x, y, w, h}); }

// The fixed colour lets a test see whether clipping changed the diffuse value.
Vertex V(float x, float y, float u = 0, float v = 0) { return Vertex{x, y, 0, 1, 0xFF102030u, 0, u, v}; }

// Two triangles of a textured rectangle, u and v running 0..1 across it.
int TexturedRect(Vertex* out, float x, float y, float w, float h)
{
    // The two triangles share the diagonal from top right to bottom left, so together they cover
    // the rectangle once, without overlap. The area sums in the tests depend on that.
    out[0] = V(x, y, 0, 0);
    out[1] = V(x + w, y, 1, 0);
    out[2] = V(x, y + h, 0, 1);
    out[3] = V(x, y + h, 0, 1);
    out[4] = V(x + w, y, 1, 0);
    out[5] = V(x + w, y + h, 1, 1);
    return 6;
}

// Tells whether a point lies in a convex polygon, with some slack at the edges. A polygon without
// corners has no edge to fail and gives true, so callers check for an empty result separately.
bool InsidePoly(const kx::misc::ConvexPoly& poly, float x, float y, float tolerance)
{
    // Same side of every edge (either winding).
    int sign = 0;
    for (int i = 0; i < poly.Count(); ++i) {
        const auto& a = poly[i];
        // The modulo joins the last corner to the first, closing the outline.
        const auto& b = poly[(i + 1) % poly.Count()];
        const float cross = (b.X - a.X) * (y - a.Y) - (b.Y - a.Y) * (x - a.X);
        const float len = std::hypot(b.X - a.X, b.Y - a.Y);
        // The cross product divided by the edge length is the distance from the edge's line in
        // pixels. Points this close count for neither side, since cut vertices land on the edge
        // with rounding error.
        if (std::fabs(cross) / len <= tolerance) {
            continue;
        }
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) {
            return false;
        }
        sign = s;
    }
    return true;
}

TEST(RenderStateStackTest, ResetGivesTheFrameStartState)
{
    CRenderStateStack s;
    s.SetColor(Color(1, 2, 3, 4));
    s.ApplyMatrix(kx::misc::MatrixTranslation(5, 6));
    s.SetBlendMode(kx::graphics::BlendAdditive);
    s.SetPixelShader(reinterpret_cast<kx::graphics::CPixelShader*>(&s));
    s.SetClipPoly(Quad(0, 0, 10, 10));
    s.Reset();
    EXPECT_EQ(s.GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(s.GetMatrix(), kx::misc::MatrixIdentity());
    EXPECT_EQ(s.GetBlendMode(), kx::graphics::BlendNormal);
    EXPECT_EQ(s.GetPixelShader(), nullptr);
    // Null means that no clipping is set. A region that exists but is empty means the opposite:
    // everything is hidden.
    EXPECT_EQ(s.GetClipRegion(), nullptr);
}

TEST(RenderStateStackTest, ApplyMatrixRunsTheNewMatrixFirst)
{
    CRenderStateStack s;
    s.ApplyMatrix(kx::misc::MatrixRotation(std::numbers::pi_v<float> / 2));
    s.ApplyMatrix(kx::misc::MatrixTranslation(10, 0));
    // (0, 0) is translated to (10, 0), then turned a quarter to (0, 10).
    const auto p = s.GetMatrix().TransformPoint({0, 0});
    // In the opposite order (0, 0) would stay put under the rotation and then move to (10, 0), so
    // the two results cannot be confused.
    EXPECT_NEAR(p.X, 0.0f, 1e-4f);
    EXPECT_NEAR(p.Y, 10.0f, 1e-4f);
}

TEST(RenderStateStackTest, PushAndPopRestoreAndStayWithinTheStack)
{
    CRenderStateStack s;
    s.SetColor(Color(200, 1, 1, 1));
    // A refused push still leaves the top entry writable, so the setters keep overwriting it and
    // the colour ends at 39.
    for (int i = 0; i < 40; ++i) { // past the 32 entries: the extra pushes are refused
        s.PushState();
        s.SetColor(Color(i, i, i, i));
        s.ApplyMatrix(kx::misc::MatrixTranslation(1, 0));
    }
    EXPECT_EQ(s.GetColor(), Color(39, 39, 39, 39));
    for (int i = 0; i < 50; ++i) { // popping past the bottom keeps the bottom entry
        s.PopState();
    }
    // The bottom entry got its colour before the first push, and the translations were applied
    // after it, so this entry still has the identity matrix.
    EXPECT_EQ(s.GetColor(), Color(200, 1, 1, 1));
    EXPECT_EQ(s.GetMatrix(), kx::misc::MatrixIdentity());

    // Colour, blend mode and matrix can also be saved one at a time; the pops run in reverse order
    // and each must restore its own value.
    s.PushColor();
    s.SetColor(Color(9, 9, 9, 9));
    s.PushBlendMode();
    s.SetBlendMode(kx::graphics::BlendNone);
    s.PushMatrix();
    s.ApplyMatrix(kx::misc::MatrixScale(2, 2));
    s.PopMatrix();
    s.PopBlendMode();
    s.PopColor();
    EXPECT_EQ(s.GetColor(), Color(200, 1, 1, 1));
    EXPECT_EQ(s.GetBlendMode(), kx::graphics::BlendNormal);
    EXPECT_EQ(s.GetMatrix(), kx::misc::MatrixIdentity());
}

TEST(RenderStateStackTest, SameClipRectangleTwiceDoesNotShrink)
{
    CRenderStateStack s;
    s.SetClipPoly(Quad(0, 0, 100, 100));
    // A new clip is intersected with the current one. Here the edges coincide, so corners lying
    // exactly on an edge must count as inside or the region would lose them.
    s.SetClipPoly(Quad(0, 0, 100, 100));
    const auto* r = s.GetClipRegion();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Count(), 4);
    EXPECT_EQ((*r)[0], Vector<float>(0, 0));
    EXPECT_EQ((*r)[2], Vector<float>(100, 100));
}

TEST(RenderStateStackTest, ClipRegionIsInBackBufferPixelsAndNestsThroughPushState)
{
    CRenderStateStack s;
    // Scale first, then offset: the source corner (5, 5) becomes x = 5 * 2 + 10 = 20 and y = 5 * 2
    // + 0 = 10.
    s.SetScreenTransform({2, 2}, {10, 0});
    s.ApplyMatrix(kx::misc::MatrixTranslation(5, 5));
    s.SetClipPoly(Quad(0, 0, 10, 10)); // source (5,5)-(15,15) -> pixels (20,10)-(40,30)
    const auto* r = s.GetClipRegion();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[0], Vector<float>(20, 10));
    EXPECT_EQ((*r)[2], Vector<float>(40, 30));

    s.PushState();
    // With the translation and scale this starts at x = 105 * 2 + 10 = 220, far to the right of
    // the current region, which ends at 40.
    s.SetClipPoly(Quad(100, 100, 10, 10)); // no overlap: everything is hidden
    ASSERT_NE(s.GetClipRegion(), nullptr);
    EXPECT_TRUE(s.GetClipRegion()->Empty());
    Vertex v[CRenderStateStack::kMaxVertices];
    int n = TexturedRect(v, 0, 0, 10, 10);
    s.TransformAndClip(v, n);
    EXPECT_EQ(n, 0);
    // This is the very rectangle that was visible before the push, but it is intersected with
    // nothing and so stays empty until the pop.
    s.SetClipPoly(Quad(0, 0, 10, 10)); // an empty region cannot grow back
    EXPECT_TRUE(s.GetClipRegion()->Empty());
    s.PopState();
    // The region is fetched again after the pop instead of reusing r, since the current entry has
    // changed.
    ASSERT_EQ(s.GetClipRegion()->Count(), 4);
    EXPECT_EQ((*s.GetClipRegion())[0], Vector<float>(20, 10));

    // A clip set inside a pushed state on an empty clip stack is gone after the pop.
    CRenderStateStack t;
    t.PushState();
    t.SetClipPoly(Quad(0, 0, 10, 10));
    t.PopState();
    EXPECT_EQ(t.GetClipRegion(), nullptr);
}

TEST(RenderStateStackTest, QuadInsideRectangleOnlyGetsTheHalfPixelShift)
{
    CRenderStateStack s;
    s.SetClipPoly(Quad(0, 0, 100, 100));
    Vertex v[CRenderStateStack::kMaxVertices];
    Vertex before[6];
    int n = TexturedRect(v, 10, 20, 30, 40);
    // The vertices are rewritten in place, so the originals are copied for the comparison.
    std::copy(v, v + 6, before);
    s.TransformAndClip(v, n);
    ASSERT_EQ(n, 6);
    for (int i = 0; i < 6; ++i) {
        // Matrix and screen transform are at their defaults, so this shift is the only change: the
        // left edge at 10 moves to 9.5. Texture coordinates must not shift with it.
        EXPECT_FLOAT_EQ(v[i].x, before[i].x - 0.5f);
        EXPECT_FLOAT_EQ(v[i].y, before[i].y - 0.5f);
        EXPECT_FLOAT_EQ(v[i].u, before[i].u);
        EXPECT_FLOAT_EQ(v[i].v, before[i].v);
    }
}

TEST(RenderStateStackTest, QuadCrossingAnEdgeIsCutAndItsTextureFollowsLinearly)
{
    CRenderStateStack s;
    s.SetClipPoly(Quad(0, 0, 50, 100));
    Vertex v[CRenderStateStack::kMaxVertices];
    int n = TexturedRect(v, 0, 0, 100, 100); // u = x / 100, v = y / 100
    // Called directly, ClipPolygon adds no half-pixel shift, so the cut edge is expected at
    // exactly 50.
    s.ClipPolygon(v, n);
    ASSERT_GE(n, 6);
    // The output is again a plain triangle list, whatever shape the cut leaves.
    ASSERT_EQ(n % 3, 0);
    float maxX = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(v[i].x, 50.0f + 1e-3f);
        EXPECT_NEAR(v[i].u, v[i].x / 100.0f, 1e-4f);
        EXPECT_NEAR(v[i].v, v[i].y / 100.0f, 1e-4f);
        EXPECT_EQ(v[i].diffuse, 0xFF102030u);
        maxX = std::max(maxX, v[i].x);
    }
    // The upper bound in the loop would also accept a quad trimmed too far; this shows that the
    // cut reaches the edge.
    EXPECT_FLOAT_EQ(maxX, 50.0f);
    // The kept area is exactly the left half.
    float area = 0;
    for (int i = 0; i < n; i += 3) {
        // Half the cross product of two sides is a triangle's area. The sum exposes gaps as well
        // as overlaps: 50 * 100 = 5000.
        area +=
            std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) /
            2;
    }
    EXPECT_NEAR(area, 5000.0f, 0.5f);

    // Wholly beyond one side of the rectangle: dropped.
    n = TexturedRect(v, 60, 0, 10, 10);
    s.ClipPolygon(v, n);
    EXPECT_EQ(n, 0);
}

// Each triangle cut by a region keeps its own colours, interpolated along the cut: a list of particles or a
// gradient clipped to a window must not take the first vertex's colour everywhere.
static void ClipColouredTriangles(const CRenderStateStack& s)
{
    // Two separate triangles that both cross x = 50: a blue one at y 10 to 30 and a black to red
    // one at y 50 to 70. The gap between them lets the loop tell by y which one an output vertex
    // came from.
    Vertex v[CRenderStateStack::kMaxVertices] = {
        {40, 10, 0, 1, 0xFF0000FFu, 0, 0, 0}, {60, 10, 0, 1, 0xFF0000FFu, 0, 1, 0},
        {40, 30, 0, 1, 0xFF0000FFu, 0, 0, 1}, {40, 50, 0, 1, 0xFF000000u, 0, 0, 0},
        {80, 50, 0, 1, 0xFFFF0000u, 0, 1, 0}, {40, 70, 0, 1, 0xFF000000u, 0, 0, 1},
    };
    int n = 6;
    s.ClipPolygon(v, n);
    ASSERT_GT(n, 3);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        // The slack covers the turned region: 0.001 radians over at most 30 rows from the pivot
        // moves the edge by 0.03.
        EXPECT_LE(v[i].x, 50.05f);
        if (v[i].y <= 30) {
            EXPECT_EQ(v[i].diffuse, 0xFF0000FFu); // the first triangle, one colour
        } else {
            // The second: red runs from 0 at x = 40 to 255 at x = 80, about 64 along the cut.
            const int red = int(v[i].diffuse >> 16 & 0xFF);
            EXPECT_NEAR(red, (v[i].x - 40) / 40 * 255, 1.0);
            // Alpha stays full and green and blue stay zero; only red may vary along the cut.
            EXPECT_EQ(v[i].diffuse & 0xFF00FFFFu, 0xFF000000u);
        }
    }
}

TEST(RenderStateStackTest, TrianglesCutByARegionKeepTheirOwnColours)
{
    CRenderStateStack rectangle;
    rectangle.SetClipPoly(Quad(0, 0, 50, 100));
    // Nearly the same edge at x = 50, turned a little about (50, 40) so that the region takes the general path.
    CRenderStateStack turned;
    // Points pass through these in reverse: moved so that (50, 40) is the origin, turned, and
    // moved back.
    turned.ApplyMatrix(kx::misc::MatrixTranslation(50, 40));
    turned.ApplyMatrix(kx::misc::MatrixRotation(0.001f));
    turned.ApplyMatrix(kx::misc::MatrixTranslation(-50, -40));
    // The right side lies at -500 + 550 = 50. The other sides are far away, so only this edge cuts
    // the triangles.
    turned.SetClipPoly(Quad(-500, -500, 550, 1000));
    for (const CRenderStateStack* s : {&rectangle, &turned}) {
        SCOPED_TRACE(s == &rectangle ? "rectangle" : "turned");
        // A fatal check inside the helper leaves only the helper, so the second region is still
        // tried.
        ClipColouredTriangles(*s);
    }
}

TEST(RenderStateStackTest, RotatedRegionClipsToADiamond)
{
    CRenderStateStack s;
    // A 100x100 square turned 45 degrees about (100, 100).
    s.ApplyMatrix(kx::misc::MatrixTranslation(100, 100));
    s.ApplyMatrix(kx::misc::MatrixRotation(std::numbers::pi_v<float> / 4));
    s.ApplyMatrix(kx::misc::MatrixTranslation(-50, -50));
    s.SetClipPoly(Quad(0, 0, 100, 100));
    const auto region = *s.GetClipRegion();

    Vertex v[CRenderStateStack::kMaxVertices];
    // The diamond reaches about 70.7 from its centre (100, 100), so it fits inside this rectangle
    // and its whole area of 100 * 100 should remain.
    int n = TexturedRect(v, 0, 0, 200, 200);
    s.ClipPolygon(v, n);
    ASSERT_GT(n, 0);
    float area = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(InsidePoly(region, v[i].x, v[i].y, 0.05f)) << v[i].x << "," << v[i].y;
        EXPECT_NEAR(v[i].u, v[i].x / 200.0f, 1e-4f);
    }
    for (int i = 0; i < n; i += 3) {
        area +=
            std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) /
            2;
    }
    EXPECT_NEAR(area, 10000.0f, 1.0f);
}

TEST(RenderStateStackTest, ClippedLineStaysALine)
{
    CRenderStateStack s;
    s.SetClipPoly(Quad(10, 10, 80, 80));
    struct Case {
        float x0, y0, x1, y1;
        int count;
        float ex0, ey0, ex1, ey1;
    };
    const Case cases[] = {
        {0, 50, 100, 50, 2, 10, 50, 90, 50},  // through both sides
        {50, 50, 200, 50, 2, 50, 50, 90, 50}, // from inside out
        {0, 0, 100, 100, 2, 10, 10, 90, 90},  // diagonal through the corners
        {0, 5, 100, 5, 0, 0, 0, 0, 0},        // above the region
        {20, 20, 30, 30, 2, 20, 20, 30, 30},  // wholly inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        // Two vertices are treated as a line, so the result has to be two vertices or none, not a
        // triangle list.
        Vertex v[CRenderStateStack::kMaxVertices] = {V(c.x0, c.y0), V(c.x1, c.y1)};
        int n = 2;
        s.ClipPolygon(v, n);
        ASSERT_EQ(n, c.count);
        // A dropped line has no end points to compare.
        if (n == 2) {
            EXPECT_NEAR(v[0].x, c.ex0, 1e-3f);
            EXPECT_NEAR(v[0].y, c.ey0, 1e-3f);
            EXPECT_NEAR(v[1].x, c.ex1, 1e-3f);
            EXPECT_NEAR(v[1].y, c.ey1, 1e-3f);
        }
    }
}

TEST(RenderStateStackTest, ClipOutputNeverExceedsTheVertexBuffer)
{
    CRenderStateStack s;
    // A rectangle cut by a diamond gives an octagon; each triangle covering it becomes six.
    s.SetClipPoly(Quad(0, 0, 100, 100));
    s.ApplyMatrix(kx::misc::MatrixTranslation(50, 50));
    s.ApplyMatrix(kx::misc::MatrixRotation(std::numbers::pi_v<float> / 4));
    s.ApplyMatrix(kx::misc::MatrixTranslation(-60, -60));
    s.SetClipPoly(Quad(0, 0, 120, 120));
    // The turned square has its sides 60 from the centre (50, 50), while the rectangle's corners
    // are about 70.7 away. Each corner is cut off, and four corners become eight.
    ASSERT_EQ(s.GetClipRegion()->Count(), 8);

    Vertex v[CRenderStateStack::kMaxVertices];
    int n = 0;
    // Fills the buffer with whole triangles, each large enough to cover the octagon. Eight corners
    // make six triangles, so every 3 vertices would grow to 18 and the output has to be capped.
    while (n + 3 <= CRenderStateStack::kMaxVertices) {
        v[n++] = V(-1000, -1000);
        v[n++] = V(1000, -1000);
        v[n++] = V(0, 1000);
    }
    s.ClipPolygon(v, n);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, CRenderStateStack::kMaxVertices);
    // The cap must fall between triangles; a partial one would upset the drawing of the list.
    EXPECT_EQ(n % 3, 0);
}

} // namespace
