#include "core/diag/MessageBox.h"
#include "core/diag/RepeatedReports.h"

#include "core/time/TimeManager.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kx::diag;

std::vector<std::string> g_shown;

bool RecordBox(const char* caption, const char* text)
{
    g_shown.push_back(std::string(caption) + "|" + text);
    return true;
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_shown.clear();
        SetMessageBoxHook(RecordBox);
        Supress(false);
        ForgetShownErrors();
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        Supress(false);
    }
    kx::test::CLogCapture log;
};

TEST_F(MessageBoxTest, EveryMessageIsLoggedOnChannelMessageAndFlushed)
{
    struct Case {
        void (*show)();
        const char* logged;
        const char* shown;
    };
    const Case cases[] = {
        {[] { ShowA("Error", "file missing"); }, "[message][1]: caption: Error\nmessage: file missing\n",
         "Error|file missing"},
        {[] { ShowA("just text"); }, "[message][1]: caption: Message\nmessage: just text\n", "Message|just text"},
        {[] { ShowW(u"\u041E\u0448\u0438\u0431\u043A\u0430", u"\u4E2D %s"); },
         "[message][1]: caption: \xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0\nmessage: \xE4\xB8\xAD %s\n",
         "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0|\xE4\xB8\xAD %s"},
        {[] { ShowFormatA("OpenAL", "error %d in %s", 40964, "alSourcePlay"); },
         "[message][1]: caption: OpenAL\nmessage: error 40964 in alSourcePlay\n", "OpenAL|error 40964 in alSourcePlay"},
    };
    for (const Case& c : cases) {
        g_shown.clear();
        c.show();
        // Flushed before the box: the text is on disk already.
        EXPECT_TRUE(log.Contains(c.logged, false)) << c.logged;
        ASSERT_EQ(g_shown.size(), 1u);
        EXPECT_EQ(g_shown[0], c.shown);
    }
}

// The game's clock (a test's hand), and a player who reads each box for 85 seconds.
double g_clock = 0;
bool SlowReader(const char* caption, const char* text)
{
    g_clock += 85000;
    return RecordBox(caption, text);
}

// A box stops the game's frames while the player reads it: that time is no time of the game's (a score's play time,
// its animations) when the box comes from the thread that runs the game. One from another thread stops no frame.
TEST_F(MessageBoxTest, TheTimeABoxIsUpIsNoTimeOfTheGame)
{
    kx::core::CTimeManager& time = kx::core::CTimeManager::Instance();
    time.SetClock([] { return g_clock; });
    const auto frame = [&] {
        g_clock += 16;
        time.Update();
    };
    frame();
    const uint32_t before = time.GetAppTime();
    SetMessageBoxHook(SlowReader);
    ShowA("Saving failed", "the saves could not be written");
    frame();
    EXPECT_EQ(time.GetAppTime(), before + 16);
    time.Pause(true); // the game is minimised meanwhile: the box leaves the pause as it was
    ShowA("Saving failed", "again");
    frame();
    time.Pause(false);
    frame();
    EXPECT_EQ(time.GetAppTime(), before + 32);
    std::thread([] { ShowA("Elsewhere", "a box of another thread"); }).join();
    frame();
    EXPECT_EQ(time.GetAppTime(), before + 32 + 85016);
    EXPECT_EQ(g_shown.size(), 3u);
    time.SetClock({});
}

TEST_F(MessageBoxTest, SuppressedBoxesAreOnlyLogged)
{
    Supress(true);
    ShowA("Error", "quiet");
    ShowW(u"Error", u"quiet too");
    EXPECT_TRUE(g_shown.empty());
    EXPECT_TRUE(log.Contains("caption: Error\nmessage: quiet\n"));
    EXPECT_TRUE(log.Contains("caption: Error\nmessage: quiet too\n"));
    Supress(false);
    ShowA("Error", "loud");
    EXPECT_EQ(g_shown.size(), 1u);
}

TEST_F(MessageBoxTest, WhereNoBoxCanAppearTheTextGoesToStandardErrorAndTheLog)
{
    const MessageBoxHook hooks[] = {nullptr, [](const char*, const char*) { return false; }};
    for (MessageBoxHook hook : hooks) {
        SetMessageBoxHook(hook);
        testing::internal::CaptureStderr();
        ShowA("Error", "no display");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: no display\n");
        EXPECT_TRUE(log.Contains("caption: Error\nmessage: no display\n"));
    }
    EXPECT_TRUE(g_shown.empty());
    // A box that was shown is not repeated there.
    SetMessageBoxHook(RecordBox);
    testing::internal::CaptureStderr();
    ShowA("Error", "shown");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MessageBoxTest, FormattedTextIsCutAt2047Characters)
{
    const std::string longText(3000, 'z');
    ShowFormatA("Long", "%s", longText.c_str());
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], "Long|" + std::string(2047, 'z'));
}

TEST_F(MessageBoxTest, ARecurringFaultIsOneBoxThenACount)
{
    // A focus change, a frame and a click each meet the same two faults again; a third shows once.
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(ShowErrorOnce("Lua Error", "CallLuaFunction: error - can't find function game.OnActivate."),
                  round == 0);
        EXPECT_EQ(ShowErrorOnce("Lua Error", "scripts/level.lua:7: attempt to index a nil value"), round == 0);
    }
    EXPECT_TRUE(ShowErrorOnce("Error", "scripts/level.lua:7: attempt to index a nil value"));
    const std::vector<std::string> expected = {
        "Lua Error|CallLuaFunction: error - can't find function game.OnActivate.",
        "Lua Error|scripts/level.lua:7: attempt to index a nil value",
        "Error|scripts/level.lua:7: attempt to index a nil value"};
    EXPECT_EQ(g_shown, expected);
    // The log has each once, and then how often it came back.
    EXPECT_EQ(log.Count("message: CallLuaFunction: error - can't find function game.OnActivate."), 1);
    FlushRepeatedReports();
    EXPECT_TRUE(log.Contains("[message][2]: repeated 4 times in the last 1 s: Lua Error: CallLuaFunction: error - "
                             "can't find function game.OnActivate.\n"));
    EXPECT_TRUE(log.Contains("[message][2]: repeated 4 times in the last 1 s: Lua Error: scripts/level.lua:7: "));
    EXPECT_EQ(log.Count("repeated"), 2);
    // Plain boxes are not affected: a script may show the same notice twice.
    ShowA("Saved", "done");
    ShowA("Saved", "done");
    EXPECT_EQ(g_shown.size(), 5u);
}

TEST_F(MessageBoxTest, AStormOfDistinctFaultsStopsShowingBoxes)
{
    for (int i = 0; i < 1000; ++i)
        ShowErrorOnce("Lua Error", ("fault " + std::to_string(i)).c_str());
    EXPECT_GE(g_shown.size(), 10u);
    EXPECT_LE(g_shown.size(), 100u);
    EXPECT_TRUE(log.Contains("message: fault 999\n(too many faults in this run: no box)"));
}

} // namespace
