// Input recording and playback: the file format, refusal of damaged files, the timing of replayed events, and a
// recorded session played back into the same widget at the same frames.

#include "GuiProbes.h"

#include "core/diag/MessageBox.h"
#include "core/text/TextConversion.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "platform/WindowMessage.h"

#include "tests/support/core/HandClock.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace kx;
using namespace kx::test;
using replay::ReplayEvent;

namespace {

std::vector<std::string> g_boxes;

bool RecordBox(const char* caption, const char* text)
{
    g_boxes.push_back(std::string(caption) + "|" + text);
    return true;
}

struct ReplayFixture : ::testing::Test {
    CToolkitPlatform platform;
    EventLog log;
    uint32_t now = 1000;
    replay::CRecord record{[this] { return now; }};
    replay::CPlayback playback{[this] { return now; }};
    gui::CWidgetManager manager;
    boost::intrusive_ptr<CProbeWindow> window{new CProbeWindow(log, "win")};
    CScratchFolder dir{CScratchFolder::Stay, "kx_replay"};

    bool wasSuppressed = false;

    void SetUp() override
    {
        g_boxes.clear();
        // Other suites of this program silence boxes and leave them so; these tests count them.
        wasSuppressed = diag::IsSupressed();
        diag::Supress(false);
        diag::SetMessageBoxHook(&RecordBox);
        diag::ForgetShownErrors(); // each test is a run of its own
        manager.SetReplay(&record, &playback);
        manager.SetViewport({0, 0, 800, 600}, {1, 1});
        manager.SetMainWindow(window);
        manager.SwitchWindow();
        window->callBase = false;
        log.clear();
    }
    void TearDown() override
    {
        diag::SetMessageBoxHook(nullptr);
        diag::Supress(wasSuppressed);
    }

    std::u16string Path(const char* name) const { return misc::Utf8ToWide((dir / name).string()); }
    std::string Bytes(const char* name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const char* name, const std::string& bytes) const
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    static std::string Word(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
    static std::string Rec(const ReplayEvent& e)
    {
        const auto b = e.Encode();
        return {b.begin(), b.end()};
    }
};

ReplayEvent Event(uint32_t time, uint8_t type, uint8_t state, uint16_t code, uint32_t extra)
{
    ReplayEvent e;
    e.Time = time;
    e.Type = type;
    e.State = state;
    e.Code = code;
    e.Extra = extra;
    return e;
}

} // namespace

using Replay = ReplayFixture;

TEST_F(Replay, SavedFilesHoldTheRecordSizeTheCountAndLittleEndianRecords)
{
    ASSERT_TRUE(record.SaveEvents(Path("empty")));
    EXPECT_EQ(Bytes("empty"), Word(16) + Word(0));

    record.AddKeyDown(65, 1, 2); // not recording: ignored
    record.Start();
    now = 1100;
    record.AddMouseDown({-1, 300}, 1, 0x17); // state keeps its low 4 bits, x its low 16
    now = 1250;
    record.AddKeyUp(10014, 2, 0xC0010001);
    record.Stop();
    record.AddChar('x', 0, 0);

    // A second start keeps the older events and times the newer ones from itself.
    now = 5000;
    record.Start();
    now = 5007;
    record.AddMouseWheel({3, 4}, -1, 0);
    ASSERT_TRUE(record.SaveEvents(Path("rec")));

    const std::string expected = Word(16) + Word(3) +
                                 std::string("\x64\0\0\0\x70\0\x01\0\xFF\xFF\x2C\x01\0\0\0\0", 16) +
                                 std::string("\xFA\0\0\0\x26\0\x1E\x27\x01\0\x01\xC0\0\0\0\0", 16) +
                                 std::string("\x07\0\0\0\x04\0\xFF\xFF\x03\0\x04\0\0\0\0\0", 16);
    EXPECT_EQ(Bytes("rec"), expected);

    ASSERT_TRUE(playback.LoadEvents(Path("rec")));
    EXPECT_EQ(playback.GetEvents(), record.GetEvents());
    EXPECT_FALSE(playback.IsPlaying()) << "loading does not start playback";
    EXPECT_TRUE(g_boxes.empty());

    EXPECT_FALSE(record.SaveEvents(Path("missing-folder/rec")));
}

// The box once in the run (a script may load at every frame), each damaged file named in the log.
TEST_F(Replay, DamagedFilesAreRefusedWithTheBoxAndLeaveNoEvents)
{
    const std::string good = Word(16) + Word(1) + Rec(Event(5, 5, 0, 65, 0));
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"record size 32", Word(32) + Word(0)},
        {"count beyond the records present", Word(16) + Word(2) + Rec(Event(5, 5, 0, 65, 0))},
        {"count too large to allocate", Word(16) + Word(0xFFFFFFFF) + Rec(Event(5, 5, 0, 65, 0))},
        {"cut inside a record", good.substr(0, good.size() - 1)},
        {"cut inside the header", Word(16).substr(0, 3)},
        {"empty file", ""},
    };
    kx::test::CLogCapture capture;
    for (const Case& c : cases) {
        Write("good", good);
        ASSERT_TRUE(playback.LoadEvents(Path("good")));
        ASSERT_EQ(playback.GetEvents().size(), 1u);
        for (int again = 0; again < 2; ++again) {
            Write("bad", c.bytes);
            EXPECT_FALSE(playback.LoadEvents(Path("bad"))) << c.what;
            EXPECT_TRUE(playback.GetEvents().empty()) << c.what;
        }
        EXPECT_EQ(capture.Count("[core][3]: LoadEvents: " + (dir / "bad").string() + " is not a usable replay file (" +
                                std::to_string(c.bytes.size()) + " bytes)\n"),
                  1)
            << c.what << "\n"
            << capture.Text();
    }
    EXPECT_EQ(g_boxes, (std::vector<std::string>{"Ошибка|Невозможно загрузить файл с данными!\n Файл испорчен либо "
                                                 "сохранен другой версией движка"}));

    // A file that cannot be opened: false, no box, the loaded events stay.
    ASSERT_TRUE(playback.LoadEvents(Path("good")));
    g_boxes.clear();
    EXPECT_FALSE(playback.LoadEvents(Path("absent")));
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(playback.GetEvents().size(), 1u);
}

TEST_F(Replay, ButtonEventsWithAButtonBeyondTheThreeAreLeftOutWithALogLine)
{
    Write("f", Word(16) + Word(5) + Rec(Event(10, 0, 0, 2, 1)) + Rec(Event(20, 0, 0, 3, 1)) +
                   Rec(Event(30, 1, 0, 0xFFFF, 1)) + Rec(Event(40, 5, 0, 300, 0)) + Rec(Event(50, 1, 0, 0, 1)));
    kx::test::CLogCapture capture;
    ASSERT_TRUE(playback.LoadEvents(Path("f")));
    std::vector<uint32_t> times;
    for (const auto& e : playback.GetEvents())
        times.push_back(e.Time);
    EXPECT_EQ(times, (std::vector<uint32_t>{10, 40, 50})) << "a key code is no button and stays";
    EXPECT_EQ(capture.Count("has mouse button"), 2) << capture.Text();
    EXPECT_TRUE(capture.Contains("event 1 has mouse button 3 (0..2): left out")) << capture.Text();
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(Replay, TickReplaysEveryEventOlderThanTheTimeSinceStartThenStops)
{
    manager.SetViewport({40, 0, 1600, 1200}, {2, 2});
    Write("f", Word(16) + Word(6) + Rec(Event(100, 5, 2, 0xFFFF, 77)) + Rec(Event(100, 4, 1, 0xFFFF, 3 | 4 << 16)) +
                   Rec(Event(250, 2, 0, 0, 10 | 20 << 16)) + Rec(Event(250, 0, 0, 1, 10 | 20 << 16)) +
                   Rec(Event(0xFFFFFFF0, 7, 0, u'é', 9)) + Rec(Event(300, 3, 4, 0, 0xFFFF)));
    ASSERT_TRUE(playback.LoadEvents(Path("f")));
    now = 2000;
    playback.Start();

    now = 2100; // exactly 100 ms: not yet
    playback.Tick(manager);
    EXPECT_TRUE(log.empty());

    now = 2101; // both 100 ms events, in file order; codes zero-extended for keys, signed for the wheel
    playback.Tick(manager);
    EXPECT_EQ(log, (EventLog{"win keydown 65535 state 2 data 77 b0", "win wheel 3,4 steps -1 state 1 b0",
                             "win wheel 3,4 steps -1 state 1 b1"}));

    log.clear();
    now = 2251; // a move also puts the system pointer there: (10, 20) * 2 + bar 40, then to the screen.
    // The next record's time is negative as a signed number: it is due as soon as the loop reaches it.
    playback.Tick(manager);
    EXPECT_EQ(log,
              (EventLog{"win move 10,20 state 0 b0", "win move 10,20 state 0 b1", "win down 10,20 button 1 state 0 b0",
                        "win down 10,20 button 1 state 0 b1", "win char 233 state 0 data 9 b0"}));
    EXPECT_EQ(platform.cursorSets, (std::vector<IntVec>{{160, 90}}));
    EXPECT_TRUE(playback.IsPlaying());

    log.clear();
    now = 2301;
    playback.Tick(manager);
    EXPECT_EQ(log, (EventLog{"win dblclick 65535,0 state 4 b0", "win dblclick 65535,0 state 4 b1"}));
    EXPECT_FALSE(playback.IsPlaying()) << "the player stops after the last event";
}

// A slower machine than the recorder's: an update that takes seconds (a load) moves the game's clock, and with it the
// player on it, one second, and the pause the recording left before its next input is still there after it. Once
// the input is the player's again, the game's clock is the wall clock's.
TEST_F(Replay, ALongUpdateMovesTheGameAndThePlayerOneSecond)
{
    CHandClock clock;
    core::CTimeManager& time = core::CTimeManager::Instance();
    replay::CPlayback player; // on the game's clock
    Write("f", Word(16) + Word(2) + Rec(Event(500, 7, 0, 'a', 0)) + Rec(Event(2000, 7, 0, 'b', 0)));
    ASSERT_TRUE(player.LoadEvents(Path("f")));
    time.Update();
    player.Start();
    struct Step {
        uint32_t advance; // milliseconds of the wall clock before the update and the tick
        EventLog played;
    };
    const Step steps[] = {
        {10000, {"win char 97 state 0 data 0 b0"}}, // the game and the player at 1000
        {950, {}},                                  // at 1950: the input recorded at 2000 is not due
        {100, {"win char 98 state 0 data 0 b0"}},
    };
    for (const Step& step : steps) {
        log.clear();
        clock.Advance(step.advance);
        time.Update();
        player.Tick(manager);
        EXPECT_EQ(log, step.played) << "after " << step.advance << " ms";
    }
    EXPECT_FALSE(player.IsPlaying());
    clock.Advance(2500);
    time.Update();
    EXPECT_EQ(time.GetFrameDelta(), 2500u);
}

TEST_F(Replay, ARecordedSessionReplaysIntoTheSameWidgetAtTheSameFrames)
{
    // A small screen: a button in front of a panel, shown at 2x with 40-pixel bars.
    auto panel = AddProbe(*window, log, "panel", {0, 0, 400, 300}, 1);
    auto button = AddProbe(*window, log, "button", {100, 100, 80, 30}, 2);
    panel->handles = button->handles = false;
    window->callBase = true;
    manager.SetViewport({40, 0, 800, 600}, {2, 2});

    // Frames are 16 ms apart; live messages arrive 5 ms after an update. Each line the widgets log is tagged
    // with the number of updates run before it arrived.
    int frame = 0;
    const auto tagFrom = [&](size_t from) {
        for (size_t i = from; i < log.size(); ++i)
            log[i] = Fmt("[%d] ", frame) + log[i];
    };
    struct Input {
        int frame;
        uint32_t message;
        uint64_t wParam;
        int64_t lParam;
    };
    const Input session[] = {
        {1, core::MsgMouseMove, 0, core::MakeLParam(280, 230)},
        {1, core::MsgLButtonDown, core::MouseKeyShift, core::MakeLParam(282, 232)},
        {3, core::MsgLButtonUp, 0, core::MakeLParam(290, 240)},
        {4, core::MsgKeyDown, 'A', 0x001E0001},
        {4, core::MsgChar, 'a', 0x001E0001},
        {6, core::MsgMouseWheel, uint64_t(uint16_t(-120)) << 16, core::MakeLParam(100 + 80, 50 + 40)},
        {7, core::MsgRButtonDblClk, 0, core::MakeLParam(50, 50)},
    };

    std::vector<std::string> live;
    record.Start();
    for (size_t next = 0; frame < 10;) {
        manager.SwitchWindow(); // the update; what it logs is not compared
        log.clear();
        ++frame;
        now += 5;
        for (; next < std::size(session) && session[next].frame == frame; ++next)
            manager.HandleWindowMessage(nullptr, session[next].message, session[next].wParam, session[next].lParam);
        tagFrom(0);
        live.insert(live.end(), log.begin(), log.end());
        log.clear();
        now += 11;
    }
    record.Stop();
    // The seven messages, and the move that tells the window where the pointer rests after the release.
    ASSERT_EQ(record.GetEvents().size(), 8u);
    ASSERT_TRUE(record.SaveEvents(Path("session")));

    // Play it back with the same frame timing; live input in the meantime reaches nobody.
    ASSERT_TRUE(playback.LoadEvents(Path("session")));
    std::vector<std::string> replayed;
    now = 90000;
    frame = 0;
    playback.Start();
    while (frame < 10) {
        playback.Tick(manager);
        tagFrom(0);
        replayed.insert(replayed.end(), log.begin(), log.end());
        manager.SwitchWindow();
        log.clear();
        ++frame;
        now += 5;
        if (playback.IsPlaying()) {
            manager.HandleWindowMessage(nullptr, core::MsgLButtonDown, 0, core::MakeLParam(282, 232));
            EXPECT_TRUE(log.empty());
        }
        log.clear();
        now += 11;
    }
    EXPECT_FALSE(playback.IsPlaying());
    EXPECT_EQ(replayed, live);
    EXPECT_NE(std::find(live.begin(), live.end(), "[1] button down 21,16 button 0 state 1 b0"), live.end());
    EXPECT_EQ(live.size(), 24u);
}
