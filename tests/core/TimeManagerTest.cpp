/*
 * Drives the time manager with a hand-moved clock and checks how each update's step reaches
 * application time, frame time and the tree of group timers and timers. A step passes down from
 * the root, multiplied by each group's factor and stopped by a pause on the way. The first update
 * after construction is 20 ms short, so many cases begin with Frame(20), which yields a step of 0
 * and makes the later frames exact.
 */
#include "core/time/TimeManager.h"

#include <gtest/gtest.h>

namespace {

using kx::core::CGroupTimer;
using kx::core::CTimeManager;
using kx::core::CTimer;

class TimeTest : public ::testing::Test {
protected:
    // Declared before the manager because members are initialised in order, and the manager's
    // clock reads this value.
    double now = 1000;
    CTimeManager manager{[this] { return now; }};

    // One frame: the clock moves on, then the manager updates.
    void Frame(double ms)
    {
        now += ms;
        manager.Update();
    }
};

// The clock goes from 1000 to 1100, yet the step is 100 - 20 = 80. GetClockTime does not lose the
// 20: after the second frame it gives 100 + 16 = 116.
TEST_F(TimeTest, FirstUpdateIsTwentyMillisecondsShortAndLaterFramesExact)
{
    Frame(100);
    EXPECT_EQ(manager.GetFrameDelta(), 80u);
    EXPECT_EQ(manager.GetAppTime(), 80u);
    EXPECT_EQ(manager.GetTime(), 80);
    EXPECT_EQ(kx::core::GetCurrentFrameTime(), 80);
    Frame(16);
    EXPECT_EQ(manager.GetFrameDelta(), 16u);
    EXPECT_EQ(manager.GetAppTime(), 96u);
    EXPECT_FLOAT_EQ(manager.GetClockTime(), 116);
}

TEST_F(TimeTest, AnotherClockGoesOnFromWhereTheOldOneStood)
{
    Frame(100);
    double other = 50000;
    manager.SetClock([&] { return other; });
    // The first update on the new clock just takes its reading as the base, so the jump from 1100
    // to 50000 does not count as a step.
    manager.Update();
    EXPECT_EQ(manager.GetFrameDelta(), 0u);
    EXPECT_EQ(manager.GetAppTime(), 80u);
    other += 16;
    manager.Update();
    EXPECT_EQ(manager.GetFrameDelta(), 16u);
    EXPECT_EQ(manager.GetAppTime(), 96u);
}

TEST_F(TimeTest, SpeedFactorIsAnIntegerAndScalesEveryFrame)
{
    Frame(20);
    struct Case {
        float k;
        float readBack;
        // Expected time after 3 * 16 = 48 ms. It is unsigned, so running backwards below zero
        // wraps around: 1000 - 56 * 48 = -1688 becomes 2^32 - 1688.
        uint32_t after3Frames;
    };
    // The factor loses its fraction toward zero, then keeps its low 8 bits as a signed value: 200
    // - 256 = -56, and 1000 - 4 * 256 = -24.
    const Case cases[] = {
        {2, 2, 1000 + 96},
        {0.5f, 0, 1000},     // truncated to 0: stopped
        {-1, -1, 1000 - 48}, // backwards
        {1.9f, 1, 1000 + 48},
        {-0.9f, 0, 1000},
        {200, -56, uint32_t(1000 - 56 * 48)}, // kept in 8 bits
        {1000, -24, uint32_t(1000 - 24 * 48)},
        {-1.5f, -1, 1000 - 48},
    };
    for (const Case& c : cases) {
        CTimer* t = manager.AttachTimer();
        t->SetTime(1000);
        t->SetK(c.k);
        EXPECT_EQ(t->GetK(), c.readBack);
        for (int i = 0; i < 3; ++i)
            Frame(16);
        EXPECT_EQ(t->GetTime(), c.after3Frames) << c.k;
        t->Destroy();
    }
}

TEST_F(TimeTest, PausesNestAndGroupsCarryTheirFactorDownTheTree)
{
    Frame(20);
    CGroupTimer* outer = manager.AttachGroupTimer("outer");
    CGroupTimer* inner = outer->AttachGroupTimer("inner");
    CTimer* a = outer->AttachTimer();
    CTimer* b = inner->AttachTimer();
    outer->SetK(2);
    inner->SetK(3);
    // 10 ms become 10 * 2 = 20 in outer and 20 * 3 = 60 in inner, whose timer therefore gets both
    // factors.
    Frame(10);
    EXPECT_EQ(a->GetTime(), 20u);
    EXPECT_EQ(b->GetTime(), 60u);
    EXPECT_EQ(inner->GetFrameDelta(), 60u);

    outer->Pause(true);
    outer->Pause(true);
    Frame(10);
    outer->Pause(false);
    Frame(10);
    EXPECT_EQ(b->GetTime(), 60u); // still paused once
    EXPECT_EQ(b->GetFrameDelta(), 0u);
    outer->Pause(false);
    outer->Pause(false); // an extra resume does not go below zero
    EXPECT_FALSE(outer->IsPaused());
    Frame(10);
    EXPECT_EQ(b->GetTime(), 120u);
    a->Pause(true);
    Frame(10);
    EXPECT_EQ(a->GetTime(), 40u);
    // Five frames of 10 ms since the opening one: factors and pauses of groups and timers below
    // the root leave application time alone.
    EXPECT_EQ(manager.GetAppTime(), 50u);
}

TEST_F(TimeTest, ManagerPauseLeavesOutTheWallTimeSpentPaused)
{
    Frame(20);
    Frame(16);
    const uint32_t before = manager.GetAppTime();
    const int32_t frameTime = manager.GetTime();
    manager.Pause(true);
    Frame(16); // updates while paused: frame time moves, application time does not
    EXPECT_EQ(manager.GetAppTime(), before);
    now += 5000;
    // The resume takes the clock's present reading as the new base; otherwise the next step would
    // include the 5000 ms.
    manager.Pause(false);
    EXPECT_EQ(manager.GetAppTime(), before);
    Frame(16);
    EXPECT_EQ(manager.GetFrameDelta(), 16u);
    EXPECT_EQ(manager.GetAppTime(), before + 16);
    // One 16 ms frame during the pause and one after it; the 5000 ms are missing here too.
    EXPECT_EQ(manager.GetTime(), frameTime + 16 + 16);

    manager.Pause(true);
    manager.Pause(true);
    now += 1000;
    manager.Pause(false); // still paused: nothing is re-based yet
    now += 1000;
    // This resume matches the second pause, and both spans of 1000 ms drop out together.
    manager.Pause(false);
    Frame(10);
    EXPECT_EQ(manager.GetFrameDelta(), 10u);
}

TEST_F(TimeTest, ALongestStepLeavesOutTheRestOfASlowUpdateUntilLifted)
{
    Frame(20);
    const uint32_t appTime = manager.GetAppTime();
    const int32_t frameTime = manager.GetTime();
    manager.SetLongestStep(1000);
    // The step is cut from 2500 to 1000 and the other 1500 ms are dropped, not carried into the
    // next frame. A step of exactly 1000 passes whole.
    Frame(2500);
    EXPECT_EQ(manager.GetFrameDelta(), 1000u);
    EXPECT_EQ(manager.GetTime(), frameTime + 1000);
    Frame(16);
    EXPECT_EQ(manager.GetFrameDelta(), 16u) << "what was left out stays out";
    Frame(1000);
    EXPECT_EQ(manager.GetFrameDelta(), 1000u);
    // Zero means no limit.
    manager.SetLongestStep(0);
    Frame(2500);
    EXPECT_EQ(manager.GetFrameDelta(), 2500u);
    EXPECT_EQ(manager.GetAppTime(), appTime + 1000 + 16 + 1000 + 2500);
}

TEST_F(TimeTest, DuplicatesCopyStateAndWholeSubtrees)
{
    Frame(20);
    CGroupTimer* group = manager.AttachGroupTimer("g");
    CTimer* t = group->AttachTimer();
    CGroupTimer* child = group->AttachGroupTimer("child");
    child->AttachTimer()->SetTime(7);
    t->SetTime(500);
    t->SetK(3);
    t->Pause(true);
    group->SetK(2);
    // The group's factor of 2 turns 10 ms into 20, so the child's timer goes from 7 to 27 while t,
    // being paused, stays at 500.
    Frame(10);

    CTimer* tc = t->Duplicate();
    EXPECT_EQ(tc->GetGroup(), group);
    EXPECT_EQ(tc->GetTime(), 500u);
    EXPECT_EQ(tc->GetK(), 3);
    EXPECT_TRUE(tc->IsPaused());

    // Duplicating a group into itself copies only what was there before.
    CGroupTimer* gc = group->Duplicate(group);
    EXPECT_EQ(gc->GetParent(), group);
    EXPECT_TRUE(gc->GetId().empty());
    EXPECT_EQ(gc->GetK(), 2);
    EXPECT_EQ(gc->GetTime(), 20u);
    // t and its duplicate tc, which was attached to the same group.
    EXPECT_EQ(gc->Timers().size(), 2u);
    ASSERT_EQ(gc->Children().size(), 1u);
    const CGroupTimer* childCopy = *gc->Children().begin();
    ASSERT_EQ(childCopy->Timers().size(), 1u);
    EXPECT_EQ((*childCopy->Timers().begin())->GetTime(), 27u);
    // The copied subtree does not take over the id: the lookup still finds the original child.
    EXPECT_EQ(manager.GetTimer("child"), child);
}

TEST_F(TimeTest, IdsLookUpTheLatestGroupAndRemovalFreesTheSubtree)
{
    CGroupTimer* first = manager.AttachGroupTimer("main");
    CGroupTimer* second = manager.AttachGroupTimer("main");
    EXPECT_EQ(manager.GetTimer("main"), second);
    EXPECT_EQ(manager.GetRootGroup()->GetChildGroupTimer("main") != nullptr, true);
    EXPECT_EQ(manager.GetRootGroup()->GetChildGroupTimer(""), nullptr);
    // Removing the older group must not hide the newer one.
    first->Destroy();
    EXPECT_EQ(manager.GetTimer("main"), second);
    CGroupTimer* sub = second->AttachGroupTimer("sub");
    sub->AttachTimer();
    // Destroying a group also frees its child groups and timers, so sub must not be used from here
    // on, and its id is gone as well.
    second->Destroy();
    EXPECT_EQ(manager.GetTimer("main"), nullptr);
    EXPECT_EQ(manager.GetTimer("sub"), nullptr);
    EXPECT_TRUE(manager.GetRootGroup()->Children().empty());
    // Removing what the manager does not hold, or the root, does nothing.
    manager.RemoveGroupTimer(second);
    manager.RemoveGroupTimer(manager.GetRootGroup());
    Frame(20);
    EXPECT_EQ(manager.GetAppTime(), 0u);
}

TEST_F(TimeTest, LongSessionsKeepMillisecondSteps)
{
    // A float holds whole numbers exactly up to 2^24 = 16777216; past that they are 2 apart, and
    // steps of 1 ms would come out as 0 or 2.
    now += 20000000; // about 5.5 hours: beyond the exact range of a float clock
    manager.Update();
    for (int i = 0; i < 5; ++i) {
        Frame(1);
        EXPECT_EQ(manager.GetFrameDelta(), 1u);
    }
}

} // namespace
