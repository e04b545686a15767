/*
 * Compares the 2D geometry helpers, the 3x3 matrix and the small value types with results worked
 * out by hand. Most tests build their own inputs and share only ExpectNear for comparing points.
 * The random-number test instead picks up a process-wide seed and follows it in step. The quad
 * tests go both ways between absolute and local coordinates, so an error in either direction
 * shows.
 */
#include "core/misc/Geometry.h"
#include "core/misc/Color.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/Location.h"
#include "core/misc/Poly.h"
#include "core/misc/Random.h"
#include "core/misc/ScopedRenderState.h"
#include "core/misc/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using namespace kx::misc;
using V = Vector<float>;

// Compares X and Y separately with an absolute tolerance; a tolerance of 0 asks for equal values.
void ExpectNear(const V& actual, const V& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

TEST(Geometry, PerpendicularFootAndNearestPointOnSegment)
{
    struct Case {
        V a, b, p, foot, nearest;
    };
    // The foot lies on the endless line, the nearest point on the segment. For (30, 10) on the
    // line to (10, 10) the parameter is (300 + 100) / 200 = 2, so the foot is (20, 20) and the
    // nearest point is held at b.
    const Case cases[] = {
        {{0, 0}, {0, 10}, {5, 3}, {0, 3}, {0, 3}},        // vertical line
        {{0, 0}, {10, 0}, {4, 7}, {4, 0}, {4, 0}},        // horizontal line
        {{0, 0}, {10, 10}, {10, 0}, {5, 5}, {5, 5}},      // slanted
        {{0, 0}, {10, 10}, {30, 10}, {20, 20}, {10, 10}}, // foot beyond b: the end point
        {{0, 0}, {10, 10}, {-8, 2}, {-3, -3}, {0, 0}},    // foot before a
    };
    for (const Case& c : cases) {
        ExpectNear(GetOrthogonalPos(c.a, c.b, c.p), c.foot);
        ExpectNear(GetNearestPointOnSegment(c.a, c.b, c.p), c.nearest);
    }
}

TEST(Geometry, LineAndSegmentIntersections)
{
    // A marker value: the check after the parallel case shows that a failed call leaves the output
    // alone.
    V out{-7, -7};
    EXPECT_FALSE(GetLinesIntersect({0, 0}, {1, 1}, {0, 1}, {1, 2}, out)); // parallel
    ExpectNear(out, {-7, -7});
    ASSERT_TRUE(GetLinesIntersect({0, 0}, {1, 1}, {0, 4}, {1, 3}, out)); // lines meet outside the segments
    ExpectNear(out, {2, 2});
    EXPECT_FALSE(GetSegmentsIntersect({0, 0}, {1, 1}, {0, 4}, {1, 3}, out));
    EXPECT_TRUE(GetSegmentsIntersect({0, 0}, {4, 4}, {0, 4}, {4, 0}, out));
    ExpectNear(out, {2, 2});
    // Meeting exactly at an end point does not count.
    EXPECT_FALSE(GetSegmentsIntersect({0, 0}, {2, 0}, {2, 0}, {2, 5}, out));
}

TEST(Geometry, BezierPassesThroughItsEndsAndTakesControlsInOrder)
{
    const V start{0, 0}, end{10, 0}, c1{0, 10}, c2{10, 10};
    ExpectNear(GetBezierPos(start, end, c1, c2, 0), start);
    ExpectNear(GetBezierPos(start, end, c1, c2, 1), end);
    // Both controls weigh 3/8 here, so the midpoint cannot tell their order. The quarter point
    // can: with the controls swapped its X would be 4.375 instead of 1.5625.
    ExpectNear(GetBezierPos(start, end, c1, c2, 0.5f), {5, 7.5f});
    // Quarter point leans toward the first control: 0.421875*c1 + 0.140625*c2 + 0.015625*end.
    ExpectNear(GetBezierPos(start, end, c1, c2, 0.25f), {1.5625f, 5.625f});
}

TEST(Geometry, SignedAngleAtAVertex)
{
    const float half = std::numbers::pi_v<float> / 2;
    struct Case {
        V a, b, c;
        bool ok;
        float angle;
    };
    // The angle is measured at a, from b to c, and a turn from +X toward +Y is negative. With b or
    // c on a there is no direction to measure, so the result is false with angle 0.
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0, 1}, true, -half},
        {{0, 0}, {0, 1}, {1, 0}, true, half},
        {{0, 0}, {1, 0}, {-1, 0}, true, std::numbers::pi_v<float>},
        {{5, 5}, {6, 5}, {7, 5}, true, 0},
        {{1, 1}, {1, 1}, {3, 3}, false, 0}, // b on a
        {{1, 1}, {3, 3}, {1, 1}, false, 0}, // c on a
    };
    for (const Case& c : cases) {
        const BoolFloatPair r = GetAngle(c.a, c.b, c.c);
        EXPECT_EQ(r.first, c.ok);
        EXPECT_NEAR(std::fabs(r.second), std::fabs(c.angle), 1e-3f);
        // The sign is checked only where it has a meaning: a half turn may come out as plus or
        // minus pi, and zero may carry either sign.
        if (c.angle != 0 && std::fabs(c.angle) < 3) {
            EXPECT_EQ(std::signbit(r.second), std::signbit(c.angle));
        }
    }
}

TEST(Geometry, QuadLocalAndAbsoluteCoordinatesRoundTrip)
{
    const Poly<4> square = Poly4FromRect({0, 0, 1, 1});
    ExpectNear(Poly4ConvertToLocalPos(square, {0.25f, 0.75f}), {0.25f, 0.75f});
    ExpectNear(Poly4ConvertToAbsPos(square, {0.25f, 0.75f}), {0.25f, 0.75f});
    // Within 0.1 of a corner the coordinates snap to that corner.
    ExpectNear(Poly4ConvertToLocalPos(square, {0.95f, 0.04f}), {1, 0}, 0);

    Poly<4> quads[3];
    quads[0] = Poly4FromRect({10, 20, 200, 100}); // parallel sides: the projection path
    quads[1].Points[0] = {0, 0};                  // a general quadrilateral: the quadratic
    quads[1].Points[1] = {100, 10};
    quads[1].Points[2] = {120, 90};
    quads[1].Points[3] = {-10, 70};
    // The square is centred on the origin, so the rotation turns it in place.
    quads[2] = Poly4FromRect({-50, -50, 100, 100}) * MatrixRotation(0.6f); // rotated square
    // None of these lies within 0.1 of a corner in both coordinates, as the snap to the corner
    // would break the round trip.
    const V uvs[] = {{0.3f, 0.6f}, {0.5f, 0.5f}, {0.8f, 0.15f}, {0.2f, 0.9f}};
    for (const Poly<4>& q : quads) {
        for (const V& uv : uvs) {
            const V abs = Poly4ConvertToAbsPos(q, uv);
            ExpectNear(Poly4ConvertToLocalPos(q, abs), uv, 1e-3f);
        }
    }
}

TEST(Geometry, PointFarOutsideADistortedQuadGivesANumber)
{
    // The third corner is pulled in to (10, 10), which makes the quad concave. In bilinear
    // coordinates (500, 500) needs u = v and 90u² - 100u + 500 = 0, which has no real root, so the
    // test asks only for finite numbers.
    Poly<4> q;
    q.Points[0] = {0, 0};
    q.Points[1] = {100, 0};
    q.Points[2] = {10, 10};
    q.Points[3] = {0, 100};
    const V uv = Poly4ConvertToLocalPos(q, {500, 500});
    EXPECT_TRUE(std::isfinite(uv.X) && std::isfinite(uv.Y));
}

TEST(MatrixOps, LayoutProductsAndTransforms)
{
    const V p{2, 3};
    ExpectNear(MatrixIdentity().TransformPoint(p), p);
    ExpectNear(MatrixTranslation(10, 20).TransformPoint(p), {12, 23});
    ExpectNear(MatrixScale(2, -1).TransformPoint(p), {4, -3});
    ExpectNear(MatrixRotation(std::numbers::pi_v<float> / 2).TransformPoint({1, 0}), {0, 1});
    const FloatMatrix r = MatrixRotation(0.3f);
    // Points are row vectors: m[1] carries X into Y and m[3] carries Y into X, hence the minus
    // sign there.
    EXPECT_FLOAT_EQ(r.m[1], std::sin(0.3f));
    EXPECT_FLOAT_EQ(r.m[3], -std::sin(0.3f));
    // A * B applies A first.
    ExpectNear((MatrixScale(2, 2) * MatrixTranslation(1, 0)).TransformPoint(p), {5, 6});
    // Moving first gives X = (2 + 1) * 2 = 6; scaling first gave 2 * 2 + 1 = 5.
    ExpectNear((MatrixTranslation(1, 0) * MatrixScale(2, 2)).TransformPoint(p), {6, 6});
    V q = p;
    q.Transform(MatrixTranslation(-2, -3));
    ExpectNear(q, {0, 0});

    FloatMatrix m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // This also fixes that a default matrix is all zeros, not the identity.
    EXPECT_EQ(-m + m, FloatMatrix());
    EXPECT_EQ(m - m, FloatMatrix());
    FloatMatrix n = m;
    n *= 2.0f;
    n /= 4.0f;
    EXPECT_EQ(n, FloatMatrix(0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f));
    n = m;
    n *= MatrixIdentity();
    EXPECT_EQ(n, m);
    EXPECT_EQ(m * m, FloatMatrix(30, 36, 42, 66, 81, 96, 102, 126, 150));
}

TEST(ValueOps, PolygonsLocationsAndConversions)
{
    // The rectangle is x, y, width, height, so the far corner is (1 + 3, 2 + 4) = (4, 6). The
    // corners run along X first, an order the quad coordinates rely on.
    const Poly<4> r = Poly4FromRect({1, 2, 3, 4});
    ExpectNear(r.Points[0], {1, 2});
    ExpectNear(r.Points[1], {4, 2});
    ExpectNear(r.Points[2], {4, 6});
    ExpectNear(r.Points[3], {1, 6});
    EXPECT_TRUE(r.IsContains(2, 3));
    EXPECT_FALSE(r.IsContains(1, 3)); // on an edge
    EXPECT_FALSE(r.IsContains(5, 3));
    const Poly<4> moved = r * MatrixTranslation(10, 0);
    EXPECT_TRUE(moved.IsContains(12, 3));
    EXPECT_FALSE(moved.IsContains(2, 3));

    // A 20 x 10 contour centred on its position, turned a quarter and moved to (100, 100).
    Location loc({100, 100}, Poly4FromRect({-10, -5, 20, 10}), std::numbers::pi_v<float> / 2);
    const Poly<4> placed = loc.GetPoly();
    // The corner (-10, -5) turns to (5, -10) and then moves by (100, 100).
    ExpectNear(placed.Points[0], {105, 90});
    // Turned, the contour spans X 95 to 105 and Y 90 to 110. The point (108, 102) would be inside
    // only if the rotation were left out.
    EXPECT_TRUE(loc.IsContains({102, 108}));
    EXPECT_FALSE(loc.IsContains({108, 102}));
    ExpectNear(loc.GetAbsPos(loc.GetPolyPos({101, 97})), {101, 97}, 1e-3f);

    EXPECT_EQ(Vector<int>::FromFloat({2.9f, -2.9f}), Vector<int>(2, -2));
    // Position and size are each truncated toward zero on their own, so a height of 0.99 becomes
    // 0.
    EXPECT_EQ(ToIntRect({1.9f, -1.9f, 10.5f, 0.99f}), Rect<int>(1, -1, 10, 0));
    EXPECT_FLOAT_EQ(CalculateFloatVectorModule({3, 4}), 5);
    EXPECT_EQ(V(1, -2) * 3 + V(1, 1) - V(4, 0) / 2, V(2, -5));
    EXPECT_EQ(Vector<int>(7, -7) / 2, Vector<int>(3, -3)); // integer division truncates toward zero
    // The two bounds may come in either order.
    EXPECT_FLOAT_EQ(Clamp(1.5f, 1, 0), 1);
    EXPECT_FLOAT_EQ(Clamp(-0.5f, 0, 1), 0);
    EXPECT_FLOAT_EQ(Clamp(0.25f, 1, 0), 0.25f);
}

TEST(ValueOps, ColourModulationTruncatesAndClamps)
{
    using kx::graphics::Color;
    const Color a(255, 128, 255, 0); // alpha, red, green, blue
    const Color b(128, 128, 64, 200);
    const Color p = a * b;
    EXPECT_EQ(p, Color(128, 64, 64, 0));   // 128*128/255 = 64.25 -> 64
    EXPECT_EQ(a, Color(255, 128, 255, 0)); // operands unchanged
    // Channels can hold values outside 0 to 255 until Clamp is called.
    Color wild(300, -20, 256, 255);
    wild.Clamp();
    EXPECT_EQ(wild, Color(255, 0, 255, 255));
    // The product is clamped without a call to Clamp: 300 gives 255 and -5 gives 0.
    EXPECT_EQ(Color(255, 300, -5, 255) * Color(255, 255, 255, 255), Color(255, 255, 0, 255));
}

TEST(ValueOps, SharedRandomFollowsTheMultiplicativeSequence)
{
    // The sequence is shared by the whole process, so the test starts from the current seed
    // instead of assuming one.
    uint32_t seed = BackgroundSoundsSeed();
    float low = 1, high = 0;
    for (int i = 0; i < 2000; ++i) {
        // Unsigned overflow wraps modulo 2^32, which is part of the sequence.
        seed *= 16807u;
        const float v = BackgroundSoundsRandom();
        // Bits 16 to 30 give 0 to 32767, scaled to 0 to 1. The comparison is exact, so dividing by
        // 32767 instead of multiplying by the reciprocal could differ in the last bit.
        ASSERT_EQ(v, float((seed >> 16) & 0x7FFF) * (1.0f / 32767.0f));
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_EQ(BackgroundSoundsSeed(), seed);
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 1.0f);
    EXPECT_LT(low, 0.01f);
    EXPECT_GT(high, 0.99f);
}

TEST(ValueOps, ScopedRenderStatePairsPushAndPop)
{
    struct Recorder {
        std::string calls;
        void PushState() { calls += "push "; }
        void PopState() { calls += "pop "; }
    } renderer;
    {
        // The guard pushes when made and pops at the closing brace, so the calls are compared only
        // after the block.
        CScopedRenderState guard(renderer);
        renderer.calls += "draw ";
    }
    EXPECT_EQ(renderer.calls, "push draw pop ");
}

} // namespace
