// The game's widget and scene effects on an injected clock: colour change, removal, scaling about a point, the
// drop with its bounce and the go-up through a draw widget.

#include "EffectClock.h"

#include "game/effects/ColorChangeEffect.h"
#include "game/effects/DropEffect.h"
#include "game/effects/GoUpEffect.h"
#include "game/effects/RemoveWidgetEffect.h"
#include "game/effects/SimpleSceneEffect.h"
#include "game/widgets/DrawWindowWidget.h"
#include "gui/BaseWindow.h"

#include <cmath>

using namespace kx;
using graphics::Color;
using gui::CBaseWidget;
using misc::Vector;

namespace {

struct SceneEffects : test::EffectClockFixture {
    boost::intrusive_ptr<gui::CWidget> widget{new gui::CWidget("w", 0, 0)};
    // The clock moves before the widget updates, so the effects see the new time in the same
    // frame. The widget has no parent here, so it can be inspected after it is flagged dead.
    void Frame(double ms)
    {
        Step(ms);
        widget->Update();
    }
};

} // namespace

TEST_F(SceneEffects, ColourChangeAndRemoval)
{
    // Here time and shift are the effect's duration and its delay, and at is how many milliseconds
    // after attaching the one frame runs. With time 100 and shift 50 the change ends at 150.
    struct Case {
        float time, shift;
        double at;
        Color expected;
        bool dead;
    };
    const Case cases[] = {
        {0, 0, 0, Color(255, 255, 255, 255), true},      // no duration: the target at the start
        {100, 0, 50, Color(127, 127, 127, 127), false},  // half way, truncated
        {100, 50, 40, Color(0, 0, 0, 0), false},         // still in the shift
        {100, 50, 150, Color(255, 255, 255, 255), true}, // the end
    };
    for (const Case& c : cases) {
        // The second and third cases leave a live effect behind, which would go on writing the
        // colour during the next case.
        widget->RemoveAllEffects();
        widget->SetColor(Color(0, 0, 0, 0));
        // The test keeps its own reference so that IsDead can still be asked if the widget has let
        // go of the finished effect.
        boost::intrusive_ptr<game::CColorChangeEffect> e(
            new game::CColorChangeEffect(Color(255, 255, 255, 255), c.time, c.shift));
        widget->AddEffect(e);
        Frame(c.at);
        EXPECT_EQ(widget->GetColor(), c.expected) << c.time << "/" << c.shift << " at " << c.at;
        EXPECT_EQ(e->IsDead(), c.dead);
    }
    // The target survives only as a packed colour.
    widget->RemoveAllEffects();
    // Each channel is clamped, not wrapped: 300 and 256 become 255, -5 becomes 0 and 10 stays.
    widget->AddEffect(new game::CColorChangeEffect(Color(300, -5, 256, 10), 0, 0));
    Frame(0);
    EXPECT_EQ(widget->GetColor(), Color(255, 0, 255, 10));

    // Even with a zero delay the effect does not flag the widget while being attached; that
    // happens in the next update.
    widget->AddEffect(new game::CRemoveWidgetEffect(0));
    EXPECT_FALSE(widget->HasAnyFlag(CBaseWidget::FlagDead));
    Frame(0);
    EXPECT_TRUE(widget->HasAnyFlag(CBaseWidget::FlagDead));
}

TEST_F(SceneEffects, SceneScaleAboutAPoint)
{
    struct Case {
        Vector<float> point, end, middle, last;
    };
    // The offset is scaled about the point in the same coordinates: point + (offset - point) *
    // scale. With the size 50, 20 as the point and scale 2 this gives 50 + 50 * 2 = 150 and 20 +
    // 80 * 2 = 180; with -500 it gives -500 + 600 * 2 = 700.
    const Case cases[] = {
        {{-501, -501}, {2, 2}, {125, 140}, {150, 180}}, // below -500: the widget's size is the point
        {{-500, -500}, {2, 2}, {400, 400}, {700, 700}}, // -500 is a point like any other
        {{0, 0}, {1, 1}, {100, 100}, {100, 100}},       // back on the saved offset at the end
    };
    for (const Case& c : cases) {
        widget->RemoveAllEffects();
        widget->SetOffset(100, 100);
        widget->SetSize(50, 20);
        // The case before leaves its end scale in the matrix and its end position in the offset,
        // so both are set anew.
        widget->SetRotation(misc::MatrixIdentity());
        boost::intrusive_ptr<game::CSimpleSceneEffect> e(new game::CSimpleSceneEffect(100, c.point, {1, 1}, c.end));
        widget->AddEffect(e);
        EXPECT_EQ(widget->GetOffset(), Vector<float>(100, 100)) << "the begin scale at once";
        EXPECT_TRUE(widget->HasAnyFlag(CBaseWidget::FlagDisabled));
        Frame(50);
        EXPECT_EQ(widget->GetOffset(), c.middle) << c.point.X;
        Frame(50);
        EXPECT_EQ(widget->GetOffset(), c.last) << c.point.X;
        EXPECT_FLOAT_EQ(widget->GetRotation().m[0], c.end.X);
        EXPECT_TRUE(e->IsDead());
        EXPECT_FALSE(widget->HasAnyFlag(CBaseWidget::FlagDisabled));
    }
}

TEST_F(SceneEffects, DropFallsFromAboveAndBouncesOntoItsPlace)
{
    LoadSettings(R"(<Constants><up_down_effects drop_time="900" sin_time="2070" sin_height="18" sin_koef="5"/>
                    </Constants>)");
    widget->SetOffset(100, 50);
    widget->SetSize(200, 100);
    boost::intrusive_ptr<game::CDropEffect> drop(new game::CDropEffect());
    widget->AddEffect(drop);
    // Taken before the clock moves again, so t below counts from the moment the effect was
    // attached.
    const float start = Now();
    Frame(10);
    // The window is 100 high, so the fall starts near -(250 + 100) = -350, and after 10 ms the
    // eased motion has hardly left it.
    EXPECT_LT(widget->GetOffset().Y, -349) << "250 pixels plus its height above the top edge";
    EXPECT_GT(widget->GetOffset().Y, -351);
    float endAt = 0;
    // The 5000 ms limit turns an effect that never ends into a failed assertion below instead of
    // an endless loop.
    while (!drop->IsDead() && Now() - start < 5000) {
        const float t = Now() - start;
        EXPECT_EQ(widget->GetOffset().X, 100);
        EXPECT_EQ(widget->HasAnyFlag(CBaseWidget::FlagDisabled), t < 900) << t;
        if (t >= 900) {
            // The eased fall is over; what is left is a bounce of at most 18 px that fades as (1 - a)^2.
            const float a = (t - 450) / (450 + 2070);
            // The phase a counts from 450, half the drop time, so at t = 900 it is already 450 /
            // 2520, about 0.18, and the bounce is limited to about 12 px. The extra 0.01 allows
            // for float rounding.
            EXPECT_LE(std::fabs(widget->GetOffset().Y - 50), 18 * (1 - a) * (1 - a) + 0.01f) << t;
        }
        Frame(10);
        endAt = Now() - start;
    }
    ASSERT_TRUE(drop->IsDead());
    // Reaching 2070 ms is not enough to end: a is then about 0.64 and the sine about -0.6. The
    // next crossing is near a = 0.8, at about 2466 ms.
    EXPECT_GE(endAt, 2070);
    // The end waits for a frame where the bounce crosses its place: |sin(a * 5 * 3.1415)| < 0.1.
    const float a = (endAt - 450) / (450 + 2070);
    EXPECT_LT(std::fabs(std::sin(a * 5 * 3.1415f)), 0.1f);
    const float before = (endAt - 10 - 450) / (450 + 2070);
    // Looks one 10 ms frame back: that frame was either too early or still too far from a
    // crossing, so the effect did not miss an earlier chance to end.
    EXPECT_TRUE(endAt - 10 < 2070 || std::fabs(std::sin(before * 5 * 3.1415f)) >= 0.1f) << "the first such frame";
    EXPECT_EQ(widget->GetOffset(), Vector<float>(100, 50)) << "exactly on its place";
}

TEST_F(SceneEffects, DropWithoutConstantsIsEnabledAtOnce)
{
    // No settings are loaded, so the drop time read is negative and the fall counts as over at the
    // first update. The widget is still disabled between attaching and that update.
    widget->AddEffect(new game::CDropEffect());
    EXPECT_TRUE(widget->HasAnyFlag(CBaseWidget::FlagDisabled));
    Frame(10);
    EXPECT_FALSE(widget->HasAnyFlag(CBaseWidget::FlagDisabled));
    EXPECT_EQ(game::GetUpDownConstants().dropTime, -900);
}

TEST_F(SceneEffects, GoUpLeavesStraightUpThroughADrawWidget)
{
    LoadSettings(R"(<Constants><up_down_effects go_up_time="400"/></Constants>)");
    boost::intrusive_ptr<gui::CBaseWindow> parent(new gui::CBaseWindow("parent"));
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow("dialog"));
    parent->AddChildWindow(window);
    window->SetOffset(120, 300);
    window->SetSize(200, 100);
    // Flagged dead beforehand to show that the effect clears the flag even when there is no parent
    // to carry the window.
    window->AddFlags(CBaseWidget::FlagDead);
    parent->RemoveChildWindow();
    window->AddEffect(new game::CGoUpEffect());
    EXPECT_TRUE(parent->GetWidgets().empty()) << "no parent window any more: nothing to carry";
    EXPECT_FALSE(window->HasAnyFlag(CBaseWidget::FlagDead));

    parent->AddChildWindow(window);
    // This time the effect is attached while the window still has its parent, which then receives
    // the draw widget. Removing the child window afterwards leaves that widget in place.
    window->AddEffect(new game::CGoUpEffect());
    parent->RemoveChildWindow();
    ASSERT_EQ(parent->GetWidgets().size(), 1u);
    const boost::intrusive_ptr<gui::CWidget> draw = parent->GetWidgets().front();
    ASSERT_TRUE(dynamic_cast<game::CDrawWindowWidget*>(draw.get()));
    // One more than the starting 300, so the strict comparison also works in the first frame.
    float lastY = 301;
    // Four frames of 100 ms make up the whole go_up_time of 400.
    for (int frame = 0; frame < 4; ++frame) {
        Step(100);
        parent->Update();
        EXPECT_EQ(draw->GetOffset().X, 120) << frame;
        EXPECT_LT(draw->GetOffset().Y, lastY) << frame;
        lastY = draw->GetOffset().Y;
    }
    // The same height as the start of the drop: 250 plus the window's height of 100 above the top
    // edge.
    EXPECT_EQ(draw->GetOffset().Y, -350);
    EXPECT_TRUE(draw->HasAnyFlag(CBaseWidget::FlagDead));
    // The widget is only flagged dead in its last frame; the parent takes it off the list in the
    // following update.
    Step(10);
    parent->Update();
    EXPECT_TRUE(parent->GetWidgets().empty());
}
