// Path geometry: points along open and closed paths, the nearest parameter, refitting, the anchors that are
// accepted, and paths without length.

#include "anim/BezierPath.h"
#include "anim/PathObject.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kx::misc::Vector;
using kx::misc::anim::CBezierPath;
using kx::misc::anim::CPathObject;

// A straight node: its controls a third of the way to its neighbours keep the curve on the line at even speed.
CBezierPath::Node Node(Vector<float> anchor, Vector<float> toNext, Vector<float> fromPrevious)
{
    return {toNext, fromPrevious, anchor};
}

// Relative coordinates scaled by 100: (0, 0) .. (100, 100).
CBezierPath Square100(bool closed)
{
    CBezierPath path;
    path.SetClosed(closed);
    kx::misc::Location location;
    location.Contour = kx::misc::Poly4FromRect({0, 0, 100, 100});
    path.SetLocation(location);
    return path;
}

::testing::AssertionResult Near(Vector<float> got, Vector<float> want, float tolerance = 0.05f)
{
    if (std::fabs(got.X - want.X) <= tolerance && std::fabs(got.Y - want.Y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.X << ", " << got.Y << ") wanted (" << want.X << ", " << want.Y
                                         << ")";
}

TEST(PathTest, OpenPathPointsAndNearestParameters)
{
    CBezierPath path = Square100(false);
    path.AddNode(Node({0, 0}, {1.0f / 3, 0}, {0, 0}));
    path.AddNode(Node({1, 0}, {1, 0}, {2.0f / 3, 0}));
    ASSERT_EQ(path.GetSegmentCount(), 1u);
    EXPECT_NEAR(path.GetLength(), 100, 0.01f);
    const std::pair<float, Vector<float>> points[] = {{0, {0, 0}},   {0.3f, {30, 0}}, {0.5f, {50, 0}},
                                                      {1, {100, 0}}, {-1, {0, 0}},    {2, {100, 0}}};
    for (const auto& [k, want] : points)
        EXPECT_TRUE(Near(path.PointAt(k), want)) << k;

    Vector<float> offset;
    EXPECT_NEAR(path.NearestParameter({30, 10}, offset), 0.3f, 0.001f);
    EXPECT_TRUE(Near(offset, {0, -10}));
    EXPECT_NEAR(path.NearestParameter({-20, 5}, offset), 0.0f, 0.001f);
    EXPECT_NEAR(path.NearestParameter({150, 0}, offset), 1.0f, 0.001f);
    EXPECT_TRUE(Near(offset, {-50, 0}));
}

TEST(PathTest, ClosedPathGoesBackToItsFirstNode)
{
    CBezierPath path = Square100(true);
    path.AddNode(Node({0, 0}, {1.0f / 3, 0}, {1.0f / 3, 0}));
    path.AddNode(Node({1, 0}, {2.0f / 3, 0}, {2.0f / 3, 0}));
    // A to B and B back to A, each with its own control points.
    ASSERT_EQ(path.GetSegmentCount(), 2u);
    EXPECT_NEAR(path.GetLength(), 200, 0.01f);
    EXPECT_TRUE(Near(path.PointAt(0.25f), {50, 0}));
    EXPECT_TRUE(Near(path.PointAt(0.5f), {100, 0}));
    EXPECT_TRUE(Near(path.PointAt(0.75f), {50, 0}));
    EXPECT_TRUE(Near(path.PointAt(1), {0, 0}));
    // Equal distances on both segments: the earlier one wins.
    Vector<float> offset;
    EXPECT_NEAR(path.NearestParameter({50, 5}, offset), 0.25f, 0.001f);

    path.SetClosed(false);
    EXPECT_EQ(path.GetSegmentCount(), 1u);
    path.SetClosed(true);
    EXPECT_EQ(path.GetSegmentCount(), 2u);
}

TEST(PathTest, OnlyAnchorsInsideTheUnitSquareAreAdded)
{
    CBezierPath path = Square100(false);
    path.AddNode(Node({0, 0.5f}, {-5, -5}, {9, 9})); // control points are not checked
    path.AddNode(Node({1.2f, 0.5f}, {1, 1}, {1, 1}));
    path.AddNode(Node({0.5f, -0.01f}, {1, 1}, {1, 1}));
    EXPECT_EQ(path.GetNodeCount(), 1u);
    // One node: no segment, no point, parameter 0 and the offset left alone.
    EXPECT_EQ(path.PointAt(0.5f), Vector<float>(-1, -1));
    Vector<float> offset(7, 7);
    EXPECT_EQ(path.NearestParameter({3, 3}, offset), 0.0f);
    EXPECT_EQ(offset, Vector<float>(7, 7));
    path.AddNode(Node({1, 1}, {1, 1}, {1, 1}));
    EXPECT_EQ(path.GetNodeCount(), 2u);
}

TEST(PathTest, PathWithoutLengthGivesItsFirstAnchorAndParameterZero)
{
    CBezierPath path = Square100(true);
    for (int i = 0; i < 3; ++i)
        path.AddNode(Node({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}));
    EXPECT_EQ(path.GetLength(), 0.0f);
    for (float k : {0.0f, 0.5f, 1.0f})
        EXPECT_TRUE(Near(path.PointAt(k), {50, 50})) << k;
    Vector<float> offset;
    EXPECT_EQ(path.NearestParameter({0, 0}, offset), 0.0f);
    EXPECT_TRUE(Near(offset, {50, 50}));
}

TEST(PathTest, RefitFramesTheNodesByTheirBounds)
{
    CBezierPath path = Square100(false);
    path.AddNode(Node({0.2f, 0.2f}, {0.2f + 0.4f / 3, 0.2f + 0.2f / 3}, {0.2f, 0.2f}));
    path.AddNode(Node({0.6f, 0.4f}, {0.6f, 0.4f}, {0.6f - 0.4f / 3, 0.4f - 0.2f / 3}));
    const float length = path.GetLength();
    path.Refit();
    EXPECT_TRUE(Near(path.GetNode(0).anchor, {0, 0}, 0.001f));
    EXPECT_TRUE(Near(path.GetNode(1).anchor, {1, 1}, 0.001f));
    EXPECT_TRUE(Near(path.GetLocation().Pos, {40, 30}));
    EXPECT_TRUE(Near(path.GetLocation().Contour.Points[0], {-20, -10}));
    // The curve stays where it was.
    EXPECT_TRUE(Near(path.PointAt(0), {20, 20}));
    EXPECT_TRUE(Near(path.PointAt(1), {60, 40}));
    EXPECT_NEAR(path.GetLength(), length, 0.01f);
}

TEST(PathTest, PathObjectMovesItsCurveAndContainsPointsNearIt)
{
    CPathObject object;
    CBezierPath& path = object.GetGeometry();
    path.SetClosed(false);
    object.SetPoly(kx::misc::Poly4FromRect({0, 0, 100, 100}));
    path.AddNode(Node({0, 0}, {1.0f / 3, 0}, {0, 0}));
    path.AddNode(Node({1, 0}, {1, 0}, {2.0f / 3, 0}));
    EXPECT_TRUE(object.IsContains({50, 3}));
    EXPECT_FALSE(object.IsContains({50, 3.01f}));
    EXPECT_STREQ(object.GetType(), "path");
    // Stretching the contour stretches the curve; lengths stay those measured before.
    object.SetPoly(kx::misc::Poly4FromRect({0, 0, 200, 100}));
    EXPECT_TRUE(Near(object.GetGeometry().PointAt(0.5f), {100, 0}));
    EXPECT_NEAR(object.GetGeometry().GetLength(), 100, 0.01f);
    object.SetPos({10, 20});
    EXPECT_TRUE(Near(object.GetGeometry().PointAt(0), {10, 20}));
    // A copy rebuilds the same curve.
    CPathObject copy(object);
    EXPECT_TRUE(Near(copy.GetGeometry().PointAt(0.5f), object.GetGeometry().PointAt(0.5f)));
}

} // namespace
