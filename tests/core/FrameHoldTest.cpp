// The test's hold on the game on a clock moved by hand: the frame after a line holding one of the texts is held
// with the clock paused until SIGUSR1 (a release sent before the hold began is not its own), each line of a frame
// in turn, lines of any thread; a stop request ends a hold; the signal is handled only while holds are asked for.

#include "core/FrameHold.h"
#include "core/StopRequest.h"
#include "core/time/TimeManager.h"

#include "tests/support/core/HandClock.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace {

using kx::core::CFrameHold;

// Scripts log lines, signals and stop requests against a frame loop whose time moves only when a
// test advances it, so no result depends on real elapsed time. A test logs a line, runs frames
// through Frame, and compares the app time and the captured log with what the hold should have
// done to them. The hold reaches the clock only through the pause callback, so each hold is a
// local of its test and ends before the fixture's clock does.
class FrameHoldTest : public ::testing::Test {
protected:
    // The stop request is not part of the fixture: left set, it would end the holds of the tests
    // that run after it.
    void TearDown() override { kx::core::ClearStopRequest(); }

    // The game's frame as the application runs it: a held frame updates nothing, the clock included.
    bool Frame(CFrameHold& hold, double milliseconds)
    {
        // Time moves before the hold is asked, so the step of the frame that lets a hold go still
        // falls within the pause and is not counted.
        clock.Advance(milliseconds);
        const bool held = hold.HoldsFrame();
        if (!held)
            time.Update();
        return held;
    }

    kx::test::CLogCapture log;
    kx::core::CTimeManager time;
    kx::test::CHandClock clock{time};
    // Built from the members above it, and called again when a hold is destroyed while it still
    // holds.
    CFrameHold::PauseTime pause = [this](bool paused) { time.Pause(paused); };
};

TEST_F(FrameHoldTest, ALineHoldingATextHoldsTheNextFramesWithTheClockPausedUntilTheSignal)
{
    CFrameHold hold({"shed on screen", "find effect at"}, pause);
    Frame(hold, 100);
    const uint32_t start = time.GetAppTime();
    // Shares "on screen" with the first text but does not contain the whole of it.
    KX_LOG("game", kx::diag::LogInfo, "scene garden on screen");
    EXPECT_FALSE(Frame(hold, 16)) << "a line of no text asked for";
    // Sent before the hold began: a test releases only what it has seen held.
    ASSERT_EQ(::raise(SIGUSR1), 0);
    KX_LOG("game", kx::diag::LogInfo, "shed on screen");
    EXPECT_FALSE(hold.IsHeld()) << "the frame of the line goes on";
    // The first 5000 ms pass before this frame starts the pause, yet they are left out as well:
    // none of the 15000 ms reaches the app time.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(Frame(hold, 5000)) << frame;
    EXPECT_TRUE(hold.IsHeld());
    // Held frames skip the update, so only a direct one shows that the clock itself is paused.
    time.Update();
    EXPECT_EQ(time.GetAppTime(), start + 16) << "the clock stands still while held";
    EXPECT_TRUE(log.Contains("[app][1]: held at \"shed on screen\": shed on screen\n"));

    ASSERT_EQ(::raise(SIGUSR1), 0);
    EXPECT_FALSE(Frame(hold, 20));
    EXPECT_TRUE(log.Contains("the hold at \"shed on screen\" is let go after "));
    EXPECT_EQ(time.GetAppTime(), start + 16) << "the time held, up to the release, is left out";
    // The hold's own log lines quote "shed on screen", and would start another hold if they were
    // matched.
    EXPECT_FALSE(Frame(hold, 20)) << "its own lines hold nothing";
    EXPECT_EQ(time.GetAppTime(), start + 36) << "the clock goes on from where it stood";
    EXPECT_EQ(log.Count("held at"), 1);
}

TEST_F(FrameHoldTest, TheLinesOfOneFrameAreHeldInTurnEachUntilAReleaseOfItsOwn)
{
    CFrameHold hold(CFrameHold::SplitTexts("find effect at|nothing at"), pause);
    KX_LOG("game", kx::diag::LogInfo, "find effect at 10,20");
    // Joined at once, so this line is surely second in the order checked below.
    std::thread([] { KX_LOG("game", kx::diag::LogInfo, "nothing at 30,40 (another thread)"); }).join();
    KX_LOG("game", kx::diag::LogInfo, "find effect at 50,60");
    const char* held[] = {"held at \"find effect at\": find effect at 10,20",
                          "held at \"nothing at\": nothing at 30,40 (another thread)",
                          "held at \"find effect at\": find effect at 50,60"};
    for (int i = 0; i < 3; ++i) {
        // From the second pass on, this one frame both ends the released hold and begins the next,
        // so no frame runs between them.
        EXPECT_TRUE(Frame(hold, 16)) << i;
        EXPECT_TRUE(Frame(hold, 16)) << i;
        EXPECT_TRUE(log.Contains(held[i])) << i;
        EXPECT_EQ(log.Count("held at"), i + 1);
        ASSERT_EQ(::raise(SIGUSR1), 0);
    }
    const uint32_t before = time.GetAppTime();
    EXPECT_FALSE(Frame(hold, 16));
    // The frame before left its 16 ms out as held time; this one counts, which it could not if one
    // of the three pauses were still in force.
    EXPECT_FALSE(Frame(hold, 16));
    EXPECT_EQ(time.GetAppTime(), before + 16) << "every pause resumed";
}

TEST_F(FrameHoldTest, AStopRequestEndsAHoldAndAnyStillToCome)
{
    CFrameHold hold({"on screen"}, pause);
    KX_LOG("game", kx::diag::LogInfo, "records on screen");
    // Still waiting its turn when the stop request comes, so it must never be reported as held.
    KX_LOG("game", kx::diag::LogInfo, "puzzle on screen");
    EXPECT_TRUE(Frame(hold, 16));
    const uint32_t before = time.GetAppTime();
    kx::core::RequestStop(SIGTERM);
    EXPECT_FALSE(Frame(hold, 16));
    EXPECT_FALSE(hold.IsHeld());
    EXPECT_TRUE(log.Contains("the hold at \"on screen\" ends: the game is asked to end after "));
    KX_LOG("game", kx::diag::LogInfo, "options on screen");
    EXPECT_FALSE(Frame(hold, 16));
    EXPECT_EQ(time.GetAppTime(), before + 16) << "the clock runs for the game's close";
    EXPECT_EQ(log.Count("held at"), 1);
}

TEST_F(FrameHoldTest, TheSignalIsHandledOnlyWhileHoldsAreAskedFor)
{
    struct sigaction before {
    }, during{}, after{};
    ::sigaction(SIGUSR1, nullptr, &before);
    {
        CFrameHold hold({"x"}, pause);
        ::sigaction(SIGUSR1, nullptr, &during);
        // Compared with the handler found at the start, not with the default, since the process
        // may already have one.
        EXPECT_NE(during.sa_handler, before.sa_handler);
        KX_LOG("game", kx::diag::LogInfo, "x");
        // Leaves the hold in force at the end of the block, so its destructor has to resume the
        // clock as well as put the handler back.
        EXPECT_TRUE(Frame(hold, 16));
    }
    ::sigaction(SIGUSR1, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    const uint32_t at = time.GetAppTime();
    time.Update();
    clock.Advance(16);
    time.Update();
    EXPECT_EQ(time.GetAppTime(), at + 16) << "a hold that ends held resumes the clock";
}

TEST(FrameHoldTexts, AreTheBarSeparatedPartsThatAreNotEmpty)
{
    // An empty text is contained in every string, so empty parts are dropped: "a|b c||d|" gives
    // three texts, and the space within "b c" stays.
    const struct {
        const char* list;
        std::vector<std::string> texts;
    } cases[] = {
        {"", {}},
        {"|", {}},
        {"shed on screen", {"shed on screen"}},
        {"a|b c||d|", {"a", "b c", "d"}},
        {"|find effect at", {"find effect at"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFrameHold::SplitTexts(c.list), c.texts) << c.list;
}

} // namespace
