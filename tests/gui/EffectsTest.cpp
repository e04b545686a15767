// Timed widget effects on an injected clock: position, colour and flag changes at chosen times, pauses of the
// effect's group, and removal of a dead effect at the next update after its last draw.

#include "GuiXml.h"

#include "core/time/TimeManager.h"
#include "gui/effects/ColorChangeEffect.h"
#include "gui/effects/FlagsChangeEffect.h"
#include "gui/effects/PositionChangeEffect.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kx;
using graphics::Color;
using gui::CBaseWidget;
using misc::Vector;

namespace {

class EffectsTest : public ::testing::Test {
protected:
    double now = 0;
    core::CTimeManager manager{[this] { return now; }};
    core::CGroupTimer* group = manager.AttachGroupTimer("effects");
    boost::intrusive_ptr<gui::CWidget> widget{new gui::CWidget("w", 0, 0)};

    void SetUp() override { Advance(20); } // the manager's first frame is 20 ms short
    // The clock moves on, the time manager updates, then the widget (one frame of the game).
    void Advance(double ms)
    {
        now += ms;
        manager.Update();
        widget->Update();
    }
};

} // namespace

TEST_F(EffectsTest, PositionMovesFromWhereTheWidgetStoodAfterTheDelay)
{
    widget->SetOffset(100, 0);
    boost::intrusive_ptr<gui::CPositionChangeEffect> effect(
        new gui::CPositionChangeEffect({300, 50}, 1000, 500, group));
    widget->AddEffect(effect);
    struct Step {
        double advance;
        Vector<float> offset;
        bool dead;
    };
    const Step steps[] = {
        {499, {100, 0}, false}, // still in the delay
        {1, {100, 0}, false},   // the movement starts now
        {250, {150, 12.5f}, false}, {500, {250, 37.5f}, false},
        {250, {300, 50}, true}, // on the target at the end, and finished
    };
    for (const Step& s : steps) {
        Advance(s.advance);
        EXPECT_EQ(widget->GetOffset(), s.offset) << "at " << now;
        EXPECT_EQ(effect->IsDead(), s.dead) << "at " << now;
    }
    EXPECT_EQ(widget->GetEffects().size(), 1u) << "a dead effect stays until the next update";
    Advance(10);
    EXPECT_TRUE(widget->GetEffects().empty());
}

TEST_F(EffectsTest, ZeroDurationLandsAtOnceAndAPausedGroupHoldsTheEffect)
{
    widget->AddEffect(new gui::CPositionChangeEffect({7, 8}, 0, 0, group));
    Advance(0);
    EXPECT_EQ(widget->GetOffset(), Vector<float>(7, 8));
    EXPECT_TRUE(widget->GetEffects().front()->IsDead());

    widget->AddEffect(new gui::CPositionChangeEffect({0, 0}, 0, 500, group));
    group->Pause(true);
    Advance(2000);
    EXPECT_EQ(widget->GetOffset(), Vector<float>(7, 8)) << "the group's time stood still";
    group->Pause(false);
    Advance(499);
    EXPECT_EQ(widget->GetOffset(), Vector<float>(7, 8));
    Advance(1);
    EXPECT_EQ(widget->GetOffset(), Vector<float>(0, 0));
}

TEST_F(EffectsTest, ColourFadesChannelByChannel)
{
    widget->SetColor(Color(255, 255, 255, 255));
    widget->AddEffect(new gui::CColorChangeEffect(Color(255, 0, 0, 0), 1000, 0, group));
    Advance(250);
    EXPECT_EQ(widget->GetColor(), Color(255, 191, 191, 191));
    Advance(500);
    EXPECT_EQ(widget->GetColor(), Color(255, 63, 63, 63));
    Advance(250);
    EXPECT_EQ(widget->GetColor(), Color(255, 0, 0, 0));
    Advance(1);
    EXPECT_TRUE(widget->GetEffects().empty());

    // Channels out of range at the start are brought back into 0..255 on the way.
    widget->SetColor(Color(255, 400, -100, 0));
    widget->AddEffect(new gui::CColorChangeEffect(Color(255, 300, 0, 0), 100, 0, group));
    Advance(10);
    EXPECT_EQ(widget->GetColor(), Color(255, 255, 0, 0));
}

TEST_F(EffectsTest, FlagsChangeAfterTheDelayThenTheEffectEnds)
{
    widget->AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    widget->AddEffect(new gui::CFlagsChangeEffect(CBaseWidget::FlagHidden, false, 300, group));
    Advance(299);
    EXPECT_TRUE(widget->HasAnyFlag(CBaseWidget::FlagHidden));
    Advance(1);
    EXPECT_EQ(widget->GetFlags(), int(CBaseWidget::FlagDisabled)) << "only the effect's bits change";
    widget->AddEffect(new gui::CFlagsChangeEffect(CBaseWidget::FlagDead, true, 0, group));
    Advance(0);
    EXPECT_TRUE(widget->HasAnyFlag(CBaseWidget::FlagDead));
}

TEST_F(EffectsTest, RemovingAllEffectsLeavesAMovementWhereItStands)
{
    widget->AddEffect(new gui::CPositionChangeEffect({101, 1}, 100, 0, group));
    Advance(50);
    widget->RemoveAllEffects();
    Advance(100);
    EXPECT_EQ(widget->GetOffset(), Vector<float>(50.5f, 0.5f));
}

// Durations and delays from scripts may be NaN or infinite: every effect ends on its target or waits, and no time
// reaches a conversion to whole numbers as NaN (UBSan reported the colour channels).
TEST_F(EffectsTest, HostileTimesEndOnTheTargetOrWait)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float duration, delay;
        bool ends; // within a few frames
    };
    const Case cases[] = {{nan, 0, true},  {0, nan, true},       {nan, nan, true}, {inf, -1000, false},
                          {-inf, 0, true}, {inf, 0, false},      {0, inf, false},  {1e-30f, 0, true},
                          {-5, 10, true},  {3e38f, -3e38f, true}};
    for (const Case& c : cases) {
        widget->RemoveAllEffects();
        widget->SetColor(Color(255, 255, 255, 255));
        widget->SetOffset(0, 0);
        boost::intrusive_ptr<gui::CColorChangeEffect> colour(
            new gui::CColorChangeEffect(Color(255, 0, 0, 0), c.duration, c.delay, group));
        boost::intrusive_ptr<gui::CPositionChangeEffect> position(
            new gui::CPositionChangeEffect({5, 6}, c.duration, c.delay, group));
        widget->AddEffect(colour);
        widget->AddEffect(position);
        widget->AddEffect(new gui::CFlagsChangeEffect(CBaseWidget::FlagHidden, false, c.delay, group));
        for (int frame = 0; frame < 3; ++frame)
            Advance(20);
        EXPECT_EQ(colour->IsDead(), c.ends) << c.duration << " " << c.delay;
        EXPECT_EQ(position->IsDead(), c.ends) << c.duration << " " << c.delay;
        const Color seen = widget->GetColor();
        for (int channel : {seen.a, seen.r, seen.g, seen.b})
            EXPECT_TRUE(channel >= 0 && channel <= 255) << c.duration << " " << c.delay;
        if (c.ends) {
            EXPECT_EQ(seen, Color(255, 0, 0, 0));
            EXPECT_EQ(widget->GetOffset(), Vector<float>(5, 6));
        }
    }
}
