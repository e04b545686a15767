// The widget manager on message records: key codes and modifiers, characters, buttons and double clicks, the
// wheel, client-to-design conversion, the two delivery passes, capture, the letterbox and window switching.

#include "GuiProbes.h"

#include "core/KeyCodes.h"
#include "gui/Cursor.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "gui/widgets/ButtonWidget.h"
#include "platform/WindowMessage.h"

#include <gtest/gtest.h>

using namespace kx;
using namespace kx::test;
using gui::CWidget;

TEST(KeyCodes, VirtualKeysMapToEngineCodes)
{
    const std::pair<uint32_t, int> table[] = {
        {37, 10000},
        {39, 10001},
        {38, 10002},
        {40, 10003},
        {36, 10004},
        {35, 10005},
        {33, 10006},
        {34, 10007},
        {45, 10008},
        {46, 10009},
        {32, 10010},
        {8, 10011},
        {13, 10012},
        {9, 10013},
        {27, 10014},
        {112, 10015},
        {123, 10026},
        {191, 10027},
        {'0', '0'},
        {'9', '9'},
        {'A', 'A'},
        {'Z', 'Z'},
        // Without an engine code: F13, Shift, numpad 0, lower-case letters are not virtual keys.
        {124, 0},
        {16, 0},
        {96, 0},
        {'a', 0},
        {0, 0},
        {0xFFFFFFFFu, 0},
    };
    for (const auto& [vk, code] : table)
        EXPECT_EQ(core::ConvertVirtualKey(vk), code) << vk;
}

namespace {

struct ManagerFixture : ::testing::Test {
    CToolkitPlatform platform;
    EventLog log;
    replay::CRecord record{[this] { return now; }};
    replay::CPlayback playback{[this] { return now; }};
    gui::CWidgetManager manager;
    boost::intrusive_ptr<CProbeWindow> window{new CProbeWindow(log, "win")};
    uint32_t now = 0;

    void SetUp() override
    {
        manager.SetReplay(&record, &playback);
        // A 1024 x 768 design shown at 2x with 40-pixel bars on the left and the right.
        manager.SetViewport({40, 0, 2048, 1536}, {2, 2});
        manager.SetMainWindow(window);
        manager.SwitchWindow();
        log.clear();
    }
    void Send(uint32_t message, uint64_t w, int64_t l) { manager.HandleWindowMessage(nullptr, message, w, l); }
    // A move to the design point (x, y) of the window, in client pixels.
    void MoveTo(int x, int y) { Send(core::MsgMouseMove, 0, core::MakeLParam(40 + 2 * x, 2 * y)); }
};

// A button of 100 x 20 design pixels at (0, y) of a window.
boost::intrusive_ptr<gui::CButtonWidget> AddButton(gui::CBaseWindow& on, float y, bool disabled = false)
{
    boost::intrusive_ptr<gui::CButtonWidget> b(new gui::CButtonWidget());
    b->SetOffset(0, y);
    b->SetSize(100, 20);
    b->DisableButton(disabled);
    on.AddWidget(b);
    return b;
}

} // namespace

using WidgetManager = ManagerFixture;

TEST_F(WidgetManager, KeyAndCharacterMessagesBecomeEventsWithEngineCodesAndModifiers)
{
    window->callBase = false;
    platform.modifiers = 2 | 4; // Ctrl + Alt held
    Send(core::MsgKeyDown, 37, 0x014B0001);
    Send(core::MsgSysKeyUp, 124, 7);  // F13: no engine code, still an event
    Send(core::MsgChar, 0x10044F, 3); // only the low 16 bits are the character
    Send(core::MsgDeadChar, 'a', 0);
    EXPECT_EQ(log, (EventLog{"win keydown 10000 state 6 data 21692417 b0", "win keyup 0 state 6 data 7 b0",
                             "win char 1103 state 6 data 3 b0"}));
}

TEST_F(WidgetManager, AClickInClientPixelsReachesTheFrontMostChildInDesignCoordinates)
{
    AddProbe(*window, log, "back", {0, 0, 1024, 768}, 1);
    AddProbe(*window, log, "front", {100, 100, 50, 50}, 2);
    // The window itself is moved: its own offset is part of the conversion.
    window->SetOffset(10, 0);
    log.clear();

    // Client (40 + 2 * 130, 2 * 120) is design (130, 120), window (120, 120), front (20, 20).
    Send(core::MsgLButtonDown, core::MouseKeyShift, core::MakeLParam(300, 240));
    EXPECT_EQ(log, (EventLog{"win down 120,120 button 0 state 1 b0", "front down 20,20 button 0 state 1 b0",
                             "win down 120,120 button 0 state 1 b1"}));
}

TEST_F(WidgetManager, ButtonMessagesTable)
{
    window->callBase = false;
    platform.modifiers = 4;                     // Alt comes from the key state, Shift and Ctrl from the message
    const int64_t at = core::MakeLParam(40, 0); // design (0, 0)
    struct Case {
        uint32_t message;
        uint64_t wParam;
        const char* first; // pass 0; null: nothing delivered
    };
    const Case cases[] = {
        {core::MsgLButtonDown, 0, "win down 0,0 button 0 state 4 b0"},
        {core::MsgLButtonUp, core::MouseKeyControl, "win up 0,0 button 0 state 6 b0"},
        {core::MsgLButtonDblClk, 0, "win dblclick 0,0 state 4 b0"},
        {core::MsgRButtonDown, 0, "win down 0,0 button 1 state 4 b0"},
        {core::MsgRButtonUp, core::MouseKeyShift | core::MouseKeyControl, "win up 0,0 button 1 state 7 b0"},
        {core::MsgRButtonDblClk, 0, "win down 0,0 button 1 state 4 b0"}, // a second right press
        {core::MsgMButtonDown, 0, "win down 0,0 button 2 state 4 b0"},
        {core::MsgMButtonUp, 0, "win up 0,0 button 2 state 4 b0"},
        {core::MsgMButtonDblClk, 0, nullptr}, // lost
        {core::MsgPaint, 0, nullptr},
    };
    for (const Case& c : cases) {
        log.clear();
        Send(c.message, c.wParam, at);
        if (!c.first) {
            EXPECT_TRUE(log.empty()) << c.message;
            continue;
        }
        ASSERT_EQ(log.size(), 2u) << c.message;
        EXPECT_EQ(log[0], c.first);
        EXPECT_EQ(log[1].substr(0, log[1].size() - 1), std::string(c.first).substr(0, log[1].size() - 1));
        EXPECT_EQ(log[1].back(), '1') << "second delivery is the broadcast pass";
    }
}

TEST_F(WidgetManager, WheelStepsAreWholeNotchesAtTheScreenPosition)
{
    window->callBase = false;
    // Screen (140 + 40, 50 + 20): client (80, 20), design (20, 10).
    const int64_t at = core::MakeLParam(180, 70);
    const std::pair<int, int> deltas[] = {{120, 1}, {60, 0}, {-240, -2}, {-119, 0}, {360, 3}};
    for (const auto& [delta, steps] : deltas) {
        log.clear();
        Send(core::MsgMouseWheel, uint64_t(uint16_t(delta)) << 16 | core::MouseKeyShift, at);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0], Fmt("win wheel 20,10 steps %d state 1 b0", steps)) << delta;
    }
}

TEST_F(WidgetManager, TheSecondPassIsSkippedWhenTheFirstDisablesKillsOrReplacesTheWindow)
{
    window->callBase = false;
    const int64_t at = core::MakeLParam(40, 0);
    window->onMouseDown = [&] { window->AddFlags(CBaseWidget::FlagDisabled); };
    Send(core::MsgLButtonDown, 0, at);
    EXPECT_EQ(log, (EventLog{"win down 0,0 button 0 state 0 b0"}));

    log.clear();
    Send(core::MsgLButtonDown, 0, at);
    Send(core::MsgKeyDown, 'A', 0);
    EXPECT_TRUE(log.empty()) << "a disabled window gets no events at all";
}

TEST_F(WidgetManager, CaptureFollowsHeldButtonsAndNeverGoesBelowZero)
{
    const int64_t at = core::MakeLParam(40, 0);
    Send(core::MsgLButtonUp, 0, at); // pressed outside the window
    EXPECT_EQ(manager.GetCaptureCount(), 0);
    Send(core::MsgLButtonDown, 0, at);
    Send(core::MsgRButtonDown, 0, at);
    EXPECT_EQ(manager.GetCaptureCount(), 2);
    Send(core::MsgRButtonUp, 0, at);
    Send(core::MsgLButtonUp, 0, at);
    Send(core::MsgLButtonDblClk, 0, at);
    EXPECT_EQ(platform.captures, (std::vector<bool>{true, false, true}));
    manager.ReleaseCapture();
    EXPECT_EQ(manager.GetCaptureCount(), 0);
    EXPECT_EQ(platform.captures.back(), false);
}

TEST_F(WidgetManager, MovesAreClampedToTheDesignAreaAndKeptOutOfTheBarsInFullScreen)
{
    window->callBase = false;
    // Windowed: the move is delivered at the clamped edge, and the cursor manager follows it.
    gui::CCursor::Instance().SetPosition({-9, -9});
    Send(core::MsgMouseMove, 0, core::MakeLParam(10, -5));
    EXPECT_EQ(log, (EventLog{"win move 0,0 state 0 b0", "win move 0,0 state 0 b1"}));
    EXPECT_EQ(gui::CCursor::Instance().GetPosition(), IntVec(0, 0));

    // Full screen: the pointer is put back at the edge, in screen coordinates, and nothing is delivered.
    manager.SetFullScreen(true);
    log.clear();
    Send(core::MsgMouseMove, 0, core::MakeLParam(10, 100));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(platform.cursorSets, (std::vector<IntVec>{{140, 150}}));

    // On the edge itself counts as inside.
    Send(core::MsgMouseMove, core::MouseKeyControl, core::MakeLParam(40, 1536));
    EXPECT_EQ(log, (EventLog{"win move 0,768 state 2 b0", "win move 0,768 state 2 b1"}));
}

// A client pixel shows the design point at its centre: it goes to the design pixel that holds that point, and the
// handlers of its message learn where in that design pixel the point lies (what a hit test that must agree with the
// drawn pixels adds). Here a 1024 x 576 design fills a 1280 x 1024 screen at 1.25, 152.5 pixels below its top.
TEST_F(WidgetManager, ClientPixelsGoToTheDesignPixelTheirCentreShows)
{
    window->callBase = false;
    manager.SetViewport({0, 152.5f, 1280, 720}, {1.25f, 1.25f});
    misc::Vector<float> during;
    window->onMouseDown = [&] { during = manager.GetPointerFraction(); };
    // Client (c, 152 + c): x (c + 0.5) / 1.25, y (c + 0.5 - 0.5) / 1.25.
    struct Case {
        int client;
        int designX, designY;
        float fractionX, fractionY;
    } cases[] = {{0, 0, 0, 0.4f, 0.0f}, {1, 1, 0, 0.2f, 0.8f}, {2, 2, 1, 0.0f, 0.6f},
                 {3, 2, 2, 0.8f, 0.4f}, {4, 3, 3, 0.6f, 0.2f}, {719, 575, 575, 0.6f, 0.2f}};
    for (const Case& c : cases) {
        log.clear();
        Send(core::MsgLButtonDown, 0, core::MakeLParam(c.client, 152 + c.client));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], Fmt("win down %d,%d button 0 state 0 b0", c.designX, c.designY)) << c.client;
        EXPECT_NEAR(during.X, c.fractionX, 1e-3) << c.client;
        EXPECT_NEAR(during.Y, c.fractionY, 1e-3) << c.client;
        EXPECT_EQ(manager.GetPointerFraction(), misc::Vector<float>(0.5f, 0.5f)) << "after the message";
    }
    // Events given in design units have the middle of their pixel.
    manager.OnMouseDown({10, 10}, 0, 0);
    EXPECT_EQ(during, misc::Vector<float>(0.5f, 0.5f));
}

// When the window that takes the pointer changes, the one that lost it keeps no highlight, and the one that has it
// hears where the pointer rests, as after a move: what lies under it lights, and no hand is left over from a button
// of another window (over a greyed one, the pointer).
TEST_F(WidgetManager, TheWindowThatGetsThePointerHearsWhereItIsAndTheOneThatLostItKeepsNoHighlight)
{
    using gui::CButtonWidget;
    using gui::CCursor;
    CCursor& cursor = CCursor::Instance();
    const auto a = AddButton(*window, 0), b = AddButton(*window, 100);
    manager.SwitchWindow();
    MoveTo(10, 10);
    EXPECT_EQ(a->GetButtonState(), CButtonWidget::StateOver);
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorHand);

    // A window opens over it and takes the pointer: a goes out at the next frame.
    boost::intrusive_ptr<CProbeWindow> dialog(new CProbeWindow(log, "dialog"));
    window->AddChildWindow(dialog);
    manager.SwitchWindow();
    EXPECT_EQ(a->GetButtonState(), CButtonWidget::StateNormal);
    // The pointer moves over the dialog to where b lies (b hears nothing), and the dialog closes: b lights.
    MoveTo(10, 110);
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateNormal);
    window->RemoveChildWindow();
    manager.SwitchWindow();
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateOver);
    EXPECT_EQ(a->GetButtonState(), CButtonWidget::StateNormal);
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorHand);
    manager.SwitchWindow(); // nothing changed: nothing is told again
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateOver);

    // Another main window with a greyed button under the pointer: the hand goes, and b keeps no highlight.
    boost::intrusive_ptr<CProbeWindow> next(new CProbeWindow(log, "next"));
    const auto greyed = AddButton(*next, 100, true);
    manager.SetMainWindow(next);
    manager.SwitchWindow();
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer);
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateNormal);
    EXPECT_EQ(greyed->GetButtonState(), CButtonWidget::StateDisabled);

    // A window that takes no input yet (its show effect plays): the plain pointer until it does, then what lies under
    // the pointer lights.
    boost::intrusive_ptr<CProbeWindow> fading(new CProbeWindow(log, "fading"));
    const auto c = AddButton(*fading, 100);
    fading->AddFlags(CBaseWidget::FlagDisabled);
    cursor.SetCursorType(CCursor::CursorHand);
    manager.SetMainWindow(fading);
    manager.SwitchWindow();
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer);
    EXPECT_EQ(c->GetButtonState(), CButtonWidget::StateNormal);
    fading->RemFlags(CBaseWidget::FlagDisabled);
    manager.SwitchWindow();
    EXPECT_EQ(c->GetButtonState(), CButtonWidget::StateOver);
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorHand);
}

namespace {

// Two buttons, a at the top of the window and b below it, and the pointer resting over a.
struct TwoButtonsFixture : ManagerFixture {
    boost::intrusive_ptr<gui::CButtonWidget> a, b;
    gui::CCursor& cursor = gui::CCursor::Instance();

    void SetUp() override
    {
        ManagerFixture::SetUp();
        a = AddButton(*window, 0);
        b = AddButton(*window, 100);
        manager.SwitchWindow();
        MoveTo(10, 10);
    }
};

} // namespace

using PointerAtRest = TwoButtonsFixture;

// What a click changes under the pointer (a button greyed, or one that takes clicks again) shows once the click is
// over, with no move: the window hears where the pointer rests, as after a move, and a recording keeps that move.
TEST_F(PointerAtRest, WhatAClickChangesUnderThePointerShowsOnceItIsOverWithoutAMove)
{
    using gui::CButtonWidget;
    using gui::CCursor;
    ASSERT_EQ(cursor.GetCursor(), CCursor::CursorHand);
    const auto click = [&](bool greys) {
        window->onMouseDown = [this, greys] { a->DisableButton(greys); };
        Send(core::MsgLButtonDown, 0, core::MakeLParam(60, 20));
        Send(core::MsgLButtonUp, 0, core::MakeLParam(60, 20));
    };
    record.Start();
    click(true);
    record.Stop();
    EXPECT_EQ(a->GetButtonState(), CButtonWidget::StateDisabled);
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer) << "no hand over a greyed button";
    const std::vector<replay::ReplayEvent>& events = record.GetEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back().Type, replay::EventMouseMove) << "the move after the click is recorded";
    EXPECT_EQ(events.back().Extra, events[1].Extra) << "where the click was";
    click(false);
    EXPECT_EQ(a->GetButtonState(), CButtonWidget::StateOver);
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorHand);
}

// Behind another window the moves of the pointer go unheard; the game's window back in front hears where the pointer
// is, as after a move, when it is over the window, and as a leave when it is not.
TEST_F(PointerAtRest, TheWindowBackInFrontHearsWhereThePointerWentWhileItWasBehind)
{
    using gui::CButtonWidget;
    using gui::CCursor;
    ASSERT_EQ(a->GetButtonState(), CButtonWidget::StateOver);
    // The pointer went over b: screen point (100, 50) + client point (60, 220), design (10, 110).
    platform.cursor = {160, 270};
    Send(core::MsgActivateApp, 0, 0);
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateNormal) << "losing the front tells nothing";
    Send(core::MsgActivateApp, 1, 0);
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateOver);
    EXPECT_EQ(a->GetButtonState(), CButtonWidget::StateNormal);
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorHand);
    // Off the window no move is told, but what the pointer lit goes dark.
    log.clear();
    platform.cursor = {100 + 1024, 270};
    Send(core::MsgActivateApp, 1, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateNormal);
    EXPECT_EQ(a->GetButtonState(), CButtonWidget::StateNormal);
}

TEST_F(WidgetManager, SwitchingWindowsNotifiesUpdatesAndDropsDeadOnes)
{
    boost::intrusive_ptr<CProbeWindow> next(new CProbeWindow(log, "next"));
    manager.SetMainWindow(next);
    EXPECT_EQ(manager.GetMainWindow(), window) << "the new window waits for the next switch";
    manager.SwitchWindow();
    EXPECT_EQ(log, (EventLog{"win closing", "next opened", "next update"}));
    EXPECT_EQ(manager.GetMainWindow(), next);

    next->AddFlags(CBaseWidget::FlagDisabled);
    log.clear();
    manager.SwitchWindow();
    EXPECT_TRUE(log.empty()) << "a disabled window is not updated";

    // A window that is already dead is shown, then dropped in the same switch, and never drawn.
    boost::intrusive_ptr<CProbeWindow> dead(new CProbeWindow(log, "dead"));
    dead->AddFlags(CBaseWidget::FlagDead);
    manager.SetMainWindow(dead);
    log.clear();
    manager.SwitchWindow();
    EXPECT_EQ(log, (EventLog{"next closing", "dead opened"}));
    EXPECT_EQ(manager.GetMainWindow(), nullptr);

    manager.SetMainWindow(window);
    manager.Shutdown();
    EXPECT_EQ(manager.GetMainWindow(), nullptr);
    EXPECT_EQ(manager.GetPendingWindow(), nullptr);
}

TEST_F(WidgetManager, WithoutAWindowPositionsPassUnchangedAndNothingIsDelivered)
{
    manager.Shutdown();
    EXPECT_EQ(manager.ClientToDesign({300, 200}), IntVec(300, 200));
    Send(core::MsgLButtonDown, 0, core::MakeLParam(300, 200));
    Send(core::MsgKeyDown, 'A', 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetManager, LiveInputIsIgnoredWhilePlaybackRuns)
{
    window->callBase = false;
    playback.Start(); // no events: it stays playing until its first tick
    manager.SetFullScreen(true);
    Send(core::MsgMouseMove, 0, core::MakeLParam(0, 0)); // in the bar: not even put back
    Send(core::MsgLButtonDown, 0, core::MakeLParam(100, 100));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(platform.cursorSets.empty());
    EXPECT_EQ(manager.GetCaptureCount(), 0);
}

TEST_F(WidgetManager, DegenerateScalesAndTransformsGiveBoundedPositions)
{
    window->callBase = false;
    manager.SetViewport({0, 0, 0, 0}, {0, 0}); // a window of no size
    Send(core::MsgLButtonDown, 0, core::MakeLParam(30, 40));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "win down 30,40 button 0 state 0 b0");

    // A transform that squashes everything onto a line cannot be inverted; a nearly flat one sends points far
    // away but still to whole numbers.
    gui::CWidget flat("flat", 0, 0);
    flat.SetRotation(misc::MatrixScale(0, 1));
    EXPECT_EQ(flat.AdaptPos({5, 7}), IntVec(0, 0));
    flat.SetRotation(misc::MatrixScale(1e-30f, 1));
    EXPECT_EQ(flat.AdaptPos({5, 7}), IntVec(INT32_MAX, 7));
}
