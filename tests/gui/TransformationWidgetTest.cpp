// The transformation frame: grabbing its points, every rule of the resize step, rotation and pivot drags, the
// actions it reports and the carried locations it hands back transformed.

#include "gui/editor/TransformationWidget.h"
#include "gui/editor/TransformGeometry.h"
#include "gui/widgets/ImageWidget.h"
#include "tests/gui/EditorFixture.h"
#include "tests/gui/GuiXml.h"

#include <cmath>
#include <numbers>

namespace {

using kx::gui::CBaseWidget;
using kx::gui::CTransformationWidget;
using kx::misc::Location;
using kx::misc::Poly;
using V = kx::misc::Vector<float>;
using IV = kx::misc::Vector<int>;

// Plain int copies of the modifier bits, so a table row can combine them, as in Shift | Ctrl |
// Alt, and hand the result straight to the mouse handlers.
constexpr int Shift = CBaseWidget::ShiftPressed, Ctrl = CBaseWidget::ControlPressed, Alt = CBaseWidget::AltPressed;

// The callers below pass a frame's corners as top left, top right, bottom right, bottom left, with
// y growing downwards. Grab points count around the same outline: point 4 is corner 2, and point 3
// lies midway between corners 1 and 2.
Poly<4> Contour(V a, V b, V c, V d)
{
    Poly<4> p;
    p[0] = a, p[1] = b, p[2] = c, p[3] = d;
    return p;
}

// The frame of the examples: 100 x 50 about (100, 100).
Location Frame(float angle = 0)
{
    // The contour holds offsets from the position, not widget coordinates. Unrotated, the frame
    // covers x 50 to 150 and y 75 to 125, so corner 2, offset (50, 25), is pressed at (150, 125).
    return Location({100, 100}, Contour({-50, -25}, {50, -25}, {50, 25}, {-50, 25}), angle);
}

// Rounds to whole units to keep failure messages short. A mismatch smaller than half a unit can
// therefore print the same numbers as the expected corner; the comparison itself uses the
// unrounded values.
std::string Text(const Poly<4>& p)
{
    std::string s;
    for (int k = 0; k < 4; ++k)
        s += "(" + std::to_string(std::lround(p[k].X)) + ", " + std::to_string(std::lround(p[k].Y)) + ") ";
    return s;
}

// Compares corner by corner in order, so the same outline starting from another corner fails. The
// tolerance absorbs float error from rotations and projections, and EXPECT rather than ASSERT lets
// one run report every corner that is off.
void ExpectNear(const Poly<4>& got, const Poly<4>& want, const std::string& what)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(got[k].X, want[k].X, 1e-3) << what << " corner " << k << ": " << Text(got);
        EXPECT_NEAR(got[k].Y, want[k].Y, 1e-3) << what << " corner " << k << ": " << Text(got);
    }
}

// Starts each test with a loaded frame inside a parent that logs the names of the actions it
// receives. Tests drive the frame through Press, MoveTo and Release, then check its location, its
// pivot and that log.
struct TransformationTest : kx::test::EditorFixture {
    // A member, so the parsed XML lives as long as the fixture. SetUp still needs the templates
    // from its first Load after a second Load has run.
    kx::test::CXmlDocs docs;
    boost::intrusive_ptr<kx::test::CActionLog> parent{new kx::test::CActionLog};
    boost::intrusive_ptr<CTransformationWidget> frame;

    void SetUp() override
    {
        EditorFixture::SetUp();
        kx::test::RegisterTestWidgets();
        frame = boost::dynamic_pointer_cast<CTransformationWidget>(
            kx::gui::CWidgetFactory::Instance().Create("transformation_widget"));
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to use
        // a null frame.
        ASSERT_TRUE(frame);
        const auto& templates = docs.Load(R"(<GUITemplates>
            <transformation_template id="t" resize_point_image="grab" pivot_point_image="pivot"
              resize_cursor_image="cursor" rotate_cursor_image="cursor" distort_cursor_image="cursor"
              color_lines="#255 10 20 30"/></GUITemplates>)");
        frame->Load(docs.Load(R"(<transformation_widget transformation_template="t"/>)"), templates);
        parent->AddWidget(frame);
        // Placing the frame and the pivot reports no action, so the log is still empty when a test
        // body begins.
        frame->SetLocation(Frame());
        frame->SetPivot({100, 100});
    }
    // The result tells whether the press grabbed something; many tests check it before dragging,
    // since a missed grab would make the later checks meaningless.
    bool Press(IV at, int keys = 0) { return frame->OnMouseDown(at, CBaseWidget::LeftButton, keys, false); }
    void MoveTo(IV at, int keys = 0) { frame->OnMouseMove(at, keys, true); }
    // The release point is far from the frame on purpose of no test: a running drag ends wherever
    // the button comes up, and the result tells whether there was one.
    bool Release() { return frame->OnMouseUp({0, 0}, CBaseWidget::LeftButton, 0, true); }
};

TEST_F(TransformationTest, LoadSizesTheGrabPointsFromTheTemplate)
{
    // A grab point is 8 wide and its rotate zone 16, which leaves a ring 4 wide around the point
    // where a press rotates instead of resizing.
    EXPECT_EQ(frame->GetResizePoint(3)->GetSize(), V(8, 8));
    EXPECT_EQ(frame->GetRotateZone(0)->GetSize(), V(16, 16));
    EXPECT_EQ(frame->GetPivotPoint()->GetSize(), V(6, 6));
    // The four numbers of color_lines start with alpha, then red: 255 is opacity and 10 is red.
    const kx::graphics::Color lines = frame->GetLinesColor();
    EXPECT_EQ(lines.a, 255);
    EXPECT_EQ(lines.r, 10);
    // Corner 2 (point 4) is centred on its place in the widget.
    EXPECT_EQ(frame->GetResizePoint(4)->GetOffset(), V(146, 121));
}

TEST_F(TransformationTest, EveryResizeRuleGivesItsContour)
{
    // The grab point and the movement are in widget coordinates, while the wanted contour is in
    // the frame's own unrotated coordinates, relative to its position. The two differ once angle
    // is not 0.
    struct Case {
        const char* what;
        float angle;
        int flags;
        int handle;
        IV grab;
        IV move;
        int keys;
        Poly<4> want;
    };
    // With Shift, the movement (10, 20) is projected on the diagonal (100, 50): (1000 + 1000) /
    // 12500 = 0.16, giving (16, 8) and corner (66, 33). In the frame turned by pi/2 the same
    // movement becomes (20, -10) in frame coordinates, giving (70, 15). Shift+Ctrl with (10, 3)
    // keeps the larger part along the bottom edge and drops the 3. An edge point without keys
    // drops the 7 along its edge; Ctrl+Shift keeps just that 7. Flags 7 and 3 differ in the bit
    // that lets Ctrl distort.
    const Case cases[] = {
        {"corner, no keys", 0, 7, 4, {150, 125}, {10, 20}, 0, Contour({-50, -25}, {60, -25}, {60, 45}, {-50, 45})},
        {"corner, Shift keeps 2:1",
         0,
         7,
         4,
         {150, 125},
         {10, 20},
         Shift,
         Contour({-50, -25}, {66, -25}, {66, 33}, {-50, 33})},
        {"corner, maintain-ratio flag",
         0,
         9,
         4,
         {150, 125},
         {10, 20},
         0,
         Contour({-50, -25}, {66, -25}, {66, 33}, {-50, 33})},
        {"corner, Alt: symmetric",
         0,
         7,
         4,
         {150, 125},
         {10, 20},
         Alt,
         Contour({-60, -45}, {60, -45}, {60, 45}, {-60, 45})},
        {"corner of a frame turned by pi/2",
         float(std::numbers::pi / 2),
         7,
         4,
         {75, 150},
         {10, 20},
         0,
         Contour({-50, -25}, {70, -25}, {70, 15}, {-50, 15})},
        {"corner past the opposite side: mirrored",
         0,
         7,
         4,
         {150, 125},
         {-150, 0},
         0,
         Contour({-50, -25}, {-100, -25}, {-100, 25}, {-50, 25})},
        {"corner, Ctrl distorts it alone",
         0,
         7,
         4,
         {150, 125},
         {10, 20},
         Ctrl,
         Contour({-50, -25}, {50, -25}, {60, 45}, {-50, 25})},
        {"corner, Ctrl without distort flag",
         0,
         3,
         4,
         {150, 125},
         {10, 20},
         Ctrl,
         Contour({-50, -25}, {60, -25}, {60, 45}, {-50, 45})},
        {"corner, Ctrl+Alt distorting: opposite corner",
         0,
         7,
         4,
         {150, 125},
         {10, 20},
         Ctrl | Alt,
         Contour({-60, -45}, {50, -25}, {60, 45}, {-50, 25})},
        {"corner, Shift+Ctrl slides on the nearer edge",
         0,
         7,
         4,
         {150, 125},
         {10, 3},
         Shift | Ctrl,
         Contour({-50, -25}, {50, -25}, {60, 25}, {-50, 25})},
        {"corner, Shift+Ctrl+Alt mirrors the edge's far end",
         0,
         7,
         4,
         {150, 125},
         {10, 3},
         Shift | Ctrl | Alt,
         Contour({-50, -25}, {50, -25}, {60, 25}, {-60, 25})},
        {"edge, no keys: one direction only",
         0,
         7,
         3,
         {150, 100},
         {10, 7},
         0,
         Contour({-50, -25}, {60, -25}, {60, 25}, {-50, 25})},
        {"edge, Alt: opposite edge too",
         0,
         7,
         3,
         {150, 100},
         {10, 7},
         Alt,
         Contour({-60, -25}, {60, -25}, {60, 25}, {-60, 25})},
        {"edge, Ctrl: free", 0, 7, 3, {150, 100}, {10, 7}, Ctrl, Contour({-50, -25}, {60, -18}, {60, 32}, {-50, 25})},
        {"edge, Ctrl+Shift: shear",
         0,
         7,
         3,
         {150, 100},
         {10, 7},
         Ctrl | Shift,
         Contour({-50, -25}, {50, -18}, {50, 32}, {-50, 25})},
    };
    for (const Case& c : cases) {
        // Every row reshapes the frame and shifts its pivot, so location, flags and pivot are set
        // again before the next press.
        frame->SetLocation(Frame(c.angle));
        frame->SetTransformFlags(c.flags);
        frame->SetPivot({100, 100});
        // Cleared so that the log checked below holds just what this row's drag reports.
        parent->actions.clear();
        // ASSERT leaves the whole test, so a row whose press misses also stops the rows after it.
        ASSERT_TRUE(Press(c.grab, c.keys)) << c.what;
        EXPECT_EQ(frame->GetHandleIndex(), c.handle) << c.what;
        // The keys match those of the press; a change of modifiers would restart the drag and the
        // step would not move the frame.
        MoveTo({c.grab.X + c.move.X, c.grab.Y + c.move.Y}, c.keys);
        ExpectNear(frame->GetLocation().Contour, c.want, c.what);
        // Checked before Release, which would add transform_ended to the log.
        EXPECT_EQ(parent->Names(), std::vector<std::string>{"changed"}) << c.what;
        // A resize rewrites the contour and leaves the position alone, even when the contour is no
        // longer centred on it.
        EXPECT_EQ(frame->GetLocation().Pos, V(100, 100)) << c.what;
        Release();
    }
}

TEST_F(TransformationTest, ResizeKeepsThePivotInPlaceWithinTheFrame)
{
    // No flags are set here, so the test relies on the loaded widget allowing a corner resize by
    // default.
    ASSERT_TRUE(Press({150, 125}));
    MoveTo({160, 145});
    // The pivot keeps its relative place. It was halfway across both sides; the frame now spans x
    // 50 to 160 and y 75 to 145, so halfway is (105, 110).
    EXPECT_NEAR(frame->GetPivot().X, 105, 1e-3);
    EXPECT_NEAR(frame->GetPivot().Y, 110, 1e-3);
    EXPECT_EQ(frame->GetResizePoint(4)->GetOffset(), V(156, 141));
}

TEST_F(TransformationTest, FoldingAndDegenerateStepsAreRefused)
{
    // Ctrl distorts: the corner asked for lies inside the triangle of the other three.
    ASSERT_TRUE(Press({150, 125}, Ctrl));
    // The movement (-90, -40) asks for corner 2 at offset (-40, -15). That is 10 in from both the
    // left and top sides, inside the triangle of the other corners, so the contour stays and no
    // action is reported.
    MoveTo({60, 85}, Ctrl);
    ExpectNear(frame->GetLocation().Contour, Frame().Contour, "fold");
    EXPECT_TRUE(parent->actions.empty());
    // The drag goes on from the saved frame: back in a valid place the frame follows.
    MoveTo({160, 145}, Ctrl);
    // The movement counts from the press at (150, 125), not from the refused step: (10, 20) added
    // to (50, 25) gives (60, 45).
    ExpectNear(frame->GetLocation().Contour, Contour({-50, -25}, {50, -25}, {60, 45}, {-50, 25}), "after");

    Poly<4> out;
    // With every corner at one point the sides and diagonals have no length, hence no direction to
    // resize along. The calls cover a plain corner, a symmetric corner and an edge.
    EXPECT_FALSE(kx::gui::ResizeContour(Poly<4>(), 4, {10, 20}, 0, 7, out)) << "all corners at one point";
    EXPECT_FALSE(kx::gui::ResizeContour(Poly<4>(), 4, {10, 20}, Alt, 7, out));
    EXPECT_FALSE(kx::gui::ResizeContour(Poly<4>(), 3, {10, 20}, 0, 7, out));
}

TEST_F(TransformationTest, AModifierChangeRestartsTheDragWithoutAJump)
{
    ASSERT_TRUE(Press({150, 125}));
    MoveTo({160, 145});
    const Poly<4> before = frame->GetLocation().Contour;
    // The mouse stays put while Shift goes down. Applying Shift to the whole movement since the
    // press would jump the corner from (60, 45) to (66, 33); the restart takes the current contour
    // as the new base instead.
    MoveTo({160, 145}, Shift);
    ExpectNear(frame->GetLocation().Contour, before, "restart");
    // From here Shift applies to the movement since the restart: the corner slides on the new diagonal.
    MoveTo({171, 165}, Shift);
    const Poly<4>& after = frame->GetLocation().Contour;
    // The restarted frame is 110 x 70, so its height to width ratio must stay 70 / 110. Corner 0
    // stays at (-50, -25), which is why 25 and 50 are added to get the sides.
    EXPECT_NEAR((after[2].Y + 25) / (after[2].X + 50), 70.0f / 110.0f, 1e-3) << Text(after);
}

TEST_F(TransformationTest, GrabOrderHitEdgesAndFlags)
{
    // Right and bottom edges of a point's rectangle miss it; left and top hit (point 4: [146, 154) x [121, 129)).
    frame->SetTransformFlags(CTransformationWidget::FlagCanResize);
    EXPECT_TRUE(Press({146, 121}));
    EXPECT_FALSE(Press({154, 125}));
    EXPECT_FALSE(Press({150, 129}));
    frame->SetTransformFlags(7);
    // The point's own rectangle ends before x = 154, but the zone of 16 around (150, 125) covers x
    // from 142 up to 158.
    EXPECT_TRUE(Press({154, 125})) << "the ring around the corner is its rotate zone";
    EXPECT_EQ(frame->GetDragType(), CTransformationWidget::DragRotatePoint);
    Release();

    frame->SetTransformFlags(CTransformationWidget::FlagCanResize | CTransformationWidget::FlagMaintainRatio);
    EXPECT_FALSE(Press({150, 100})) << "edge points are not grabbed when the ratio is kept";
    // This spot lies inside the rotate zone's rectangle, so it is the missing flag that makes the
    // press fail, not the distance.
    EXPECT_FALSE(Press({156, 125})) << "no rotate zones without the rotate flag";
    EXPECT_FALSE(Press({100, 100})) << "no pivot without the rotate flag";
    EXPECT_TRUE(Press({150, 125}));
    Release();

    frame->SetTransformFlags(0);
    EXPECT_FALSE(Press({150, 125}));

    // A tiny frame: all eight points overlap. A press takes the first in the order 0, 2, 4, 6, 1, 3, 5, 7; the
    // hover shows the last match.
    frame->SetTransformFlags(7);
    frame->SetLocation(Location({100, 100}, Contour({0, 0}, {2, 0}, {2, 2}, {0, 2}), 0));
    MoveTo({101, 101});
    EXPECT_EQ(frame->GetHandleIndex(), 7);
    // The cursor index follows what a drag would do: 1 over a resize point, 3 when Ctrl would
    // distort, and 2 during the rotation in a later test.
    EXPECT_EQ(frame->GetCursorIndex(), 1);
    MoveTo({101, 101}, Ctrl);
    EXPECT_EQ(frame->GetCursorIndex(), 3);
    ASSERT_TRUE(Press({101, 101}));
    EXPECT_EQ(frame->GetHandleIndex(), 0);
}

TEST_F(TransformationTest, AFreshWidgetHasNothingToGrab)
{
    // Built directly, with no template loaded and no location set, so both handlers must cope with
    // that state and report that nothing was handled.
    CTransformationWidget fresh;
    EXPECT_FALSE(fresh.OnMouseDown({0, 0}, CBaseWidget::LeftButton, 0, false));
    EXPECT_FALSE(fresh.OnMouseUp({0, 0}, CBaseWidget::LeftButton, 0, true));
}

TEST_F(TransformationTest, RotationStepMeasuresFromTheLastStep)
{
    // Corner 0 on (10, 0), the pivot at the origin; resize points off so the press takes the rotate zone.
    frame->SetLocation(Location({20, 20}, Contour({-10, -20}, {10, -20}, {10, 20}, {-10, 20}), 0));
    frame->SetPivot({0, 0});
    frame->SetTransformFlags(CTransformationWidget::FlagCanRotate);
    ASSERT_TRUE(Press({10, 0}));
    EXPECT_EQ(frame->GetDragType(), CTransformationWidget::DragRotatePoint);
    MoveTo({10, 10});
    // Seen from the pivot at the origin, this is the angle from direction (10, 10) to direction
    // (10, 20): 1.1071 - 0.7854 = 0.3218 radians.
    const float turn = std::atan2(20.0f, 10.0f) - std::atan2(10.0f, 10.0f);
    EXPECT_NEAR(turn, 0.3218f, 1e-4);
    EXPECT_NEAR(frame->GetLocation().Angle, turn, 1e-4);
    // Rotating about a pivot away from the position moves the position too, so both the angle and
    // the place on the circle around the pivot are checked.
    const V pos = kx::gui::RotateAbout({20, 20}, turn, {0, 0});
    EXPECT_NEAR(frame->GetLocation().Pos.X, pos.X, 1e-3);
    EXPECT_NEAR(frame->GetLocation().Pos.Y, pos.Y, 1e-3);
    EXPECT_EQ(parent->Names(), std::vector<std::string>{"changed"});
    EXPECT_EQ(frame->GetCursorIndex(), 2);
    // The next step starts at (10, 10): staying there turns nothing more.
    MoveTo({10, 10});
    EXPECT_NEAR(frame->GetLocation().Angle, turn, 1e-4);
    EXPECT_TRUE(Release());
    EXPECT_EQ(parent->Names().back(), "transform_ended");
}

TEST_F(TransformationTest, PivotMoveAndReleaseActions)
{
    // Without the resize flag the grab points are off, and the press at the centre takes the
    // pivot.
    frame->SetTransformFlags(CTransformationWidget::FlagCanRotate);
    ASSERT_TRUE(Press({100, 100}));
    EXPECT_EQ(frame->GetDragType(), CTransformationWidget::DragPivotPoint);
    MoveTo({110, 95});
    EXPECT_EQ(frame->GetPivot(), V(110, 95));
    // Dragging the pivot leaves the frame where it is.
    EXPECT_EQ(frame->GetLocation().Pos, V(100, 100));
    EXPECT_TRUE(Release());
    EXPECT_EQ(parent->Names(), (std::vector<std::string>{"pivot_moved"})) << "no transform_ended after a pivot drag";

    parent->actions.clear();
    // The fraction of the start point is dropped: from (50, 50) to (60, 40) is (10, -10), so the
    // position goes from (100, 100) to (110, 90) and the pivot, left at (110, 95), goes to (120,
    // 85).
    frame->BeginMoving({50.7f, 50.2f});
    MoveTo({60, 40});
    EXPECT_EQ(frame->GetLocation().Pos, V(110, 90));
    EXPECT_EQ(frame->GetPivot(), V(120, 85));
    EXPECT_TRUE(Release());
    EXPECT_EQ(parent->Names(), (std::vector<std::string>{"changed", "transform_ended"}));
    EXPECT_FALSE(Release()) << "nothing runs any more";

    parent->actions.clear();
    // Move needs no drag: it shifts position and pivot together and reports one changed at once.
    frame->Move({10, 0});
    EXPECT_EQ(frame->GetLocation().Pos, V(120, 90));
    EXPECT_EQ(frame->GetPivot(), V(130, 85));
    frame->SetLocation(Frame());
    EXPECT_EQ(parent->Names(), std::vector<std::string>{"changed"}) << "SetLocation reports nothing";

    frame->BeginMoving({0, 0});
    frame->EndMoving();
    // EndMoving has already ended the drag, so the release finds nothing to finish.
    EXPECT_FALSE(Release());
}

TEST_F(TransformationTest, CarriedLocationsFollowTheFrame)
{
    // Filled with recognisable values, so that a failed call writing to out would show.
    Location out(V(1, 2), Poly<4>(), 3);
    EXPECT_FALSE(frame->GetFirstTransformingLocation(out));
    EXPECT_EQ(out.Pos, V(1, 2)) << "out stays as it was";

    const Location turned({200, 150}, Contour({-20, -10}, {20, -10}, {20, 10}, {-20, 10}), 0.3f);
    frame->AddTransformingLocation(turned);
    // With false the frame takes over the carried location itself, angle included, and the pivot
    // goes to its centre. This is also the state from which later frame changes are measured.
    frame->FitLocation(false);
    EXPECT_EQ(frame->GetLocation().Pos, turned.Pos);
    EXPECT_FLOAT_EQ(frame->GetLocation().Angle, 0.3f);
    EXPECT_NEAR(frame->GetPivot().X, 200, 1e-3);
    EXPECT_NEAR(frame->GetPivot().Y, 150, 1e-3);

    // Turning the frame by 0.5 turns what it carries by 0.5 about the frame's centre.
    Location f = frame->GetLocation();
    f.Angle += 0.5f;
    frame->SetLocation(f);
    ASSERT_TRUE(frame->GetFirstTransformingLocation(out));
    // The carried angle is its own 0.3 plus the frame's turn of 0.5. The position stays because it
    // is the centre of the turn.
    EXPECT_NEAR(out.Angle, 0.8f, 1e-5);
    EXPECT_NEAR(out.Pos.X, 200, 1e-3);
    EXPECT_NEAR(out.Pos.Y, 150, 1e-3);
    ExpectNear(out.Contour, turned.Contour, "turned with the frame");
    EXPECT_FALSE(frame->GetNextTransformingLocation(out));
    EXPECT_FALSE(frame->GetNextTransformingLocation(out)) << "never steps past the end";

    // The bounding box: an unrotated frame around the rotated corners.
    frame->ResetTransformingLocations();
    frame->AddTransformingLocation(turned);
    frame->FitLocation(true);
    EXPECT_EQ(frame->GetLocation().Angle, 0);
    const Poly<4> corners = turned.GetPoly();
    float minX = corners[0].X, maxY = corners[0].Y;
    for (int k = 1; k < 4; ++k)
        minX = std::min(minX, corners[k].X), maxY = std::max(maxY, corners[k].Y);
    // The box is unrotated, so its corner 0 holds the smallest x and its corner 2 the largest y,
    // whichever rotated corners those came from.
    EXPECT_NEAR(frame->GetLocation().GetPoly()[0].X, minX, 1e-3);
    EXPECT_NEAR(frame->GetLocation().GetPoly()[2].Y, maxY, 1e-3);
    ASSERT_TRUE(frame->GetFirstTransformingLocation(out));
    ExpectNear(out.GetPoly(), corners, "unchanged frame gives the location back");
}

TEST_F(TransformationTest, SeveralCarriedLocationsMoveAndScaleTogether)
{
    const Location a({0, 0}, Contour({0, 0}, {10, 0}, {10, 10}, {0, 10}), 0);
    const Location b({90, 40}, Contour({0, 0}, {10, 0}, {10, 10}, {0, 10}), 0);
    frame->AddTransformingLocation(a);
    frame->AddTransformingLocation(b);
    // The box joins both squares: a covers 0 to 10 both ways, b covers x 90 to 100 and y 40 to 50,
    // together 100 x 50 from the origin.
    frame->FitLocation(true);
    ExpectNear(frame->GetLocation().GetPoly(), Contour({0, 0}, {100, 0}, {100, 50}, {0, 50}), "box");
    // Corner 2 dragged from (100, 50) to (200, 100): everything doubles about the top left.
    ASSERT_TRUE(Press({100, 50}));
    MoveTo({200, 100});
    Location out;
    ASSERT_TRUE(frame->GetFirstTransformingLocation(out));
    ExpectNear(out.GetPoly(), Contour({0, 0}, {20, 0}, {20, 20}, {0, 20}), "first");
    ASSERT_TRUE(frame->GetNextTransformingLocation(out));
    // Doubling applies to places as well as sizes: b's corner (90, 40) lands on (180, 80) and its
    // side grows from 10 to 20. Locations come back in the order they were added.
    ExpectNear(out.GetPoly(), Contour({180, 80}, {200, 80}, {200, 100}, {180, 100}), "second");
    EXPECT_FALSE(frame->GetNextTransformingLocation(out));
}

} // namespace
