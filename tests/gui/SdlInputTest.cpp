// Synthetic SDL input through the real platform layer (under Xvfb): events become message records, the widget
// manager turns them into widget events, and a modal window runs and ends the platform's nested loop.

#include "GuiProbes.h"

#include "gui/Platform.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "platform/SystemIntegration.h"
#include "platform/sdl/SdlSystemIntegration.h"
#include "tests/support/core/RequireDisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace kx;
using namespace kx::test;

namespace {

// The application's part: each pass updates the widget manager, each message goes to it.
class ManagerClient : public core::CSystemIntegration::Client {
public:
    // Both references are only borrowed, so the system and the manager must outlive the client;
    // the fixture ensures it by declaring them first.
    ManagerClient(core::CSystemIntegration& system, gui::CWidgetManager& manager) : m_system(system), m_manager(manager)
    {
    }
    void Update() override
    {
        // Passes of a nested modal loop land here too, so passes counts both loops together and
        // stopAfter limits their sum. The counter is not reset, so once the limit is reached, each
        // further pass calls Stop again.
        ++passes;
        m_manager.SwitchWindow();
        if (passes >= stopAfter)
            m_system.Stop();
    }
    void Render() override {}
    void OnWindowMessage() override
    {
        // The message is fetched from the system, not handed in. Its fields are read before the
        // handler starts, and nothing may be read from m afterwards: a mouse handler can run a
        // nested loop, which comes back through this method.
        const core::WindowMessage& m = m_system.GetCurrentMessage();
        m_manager.HandleWindowMessage(m.window, m.message, m.wParam, m.lParam);
    }
    std::u16string GetProductName() const override { return u"kx gui test"; }
    std::u16string GetWindowTitle() const override { return u"kx gui test"; }
    bool IsRendererFullScreen() const override { return false; }
    void GetRendererMode(uint32_t& w, uint32_t& h, bool& is32) const override { w = 640, h = 480, is32 = true; }
    void RequestModeChange(bool) override {}

    int passes = 0;
    // Bounds a run that nothing else would end; set it before system.Run().
    int stopAfter = 40;

private:
    core::CSystemIntegration& m_system;
    gui::CWidgetManager& m_manager;
};

// Member order matters: client binds system and manager at construction, and the probe window
// takes log, so those stand before their users.
struct SdlInput : ::testing::Test {
    platform::CSdlSystemIntegration system{false};
    replay::CRecord record{[] { return 0u; }};
    replay::CPlayback playback{[] { return 0u; }};
    gui::CWidgetManager manager;
    ManagerClient client{system, manager};
    EventLog log;
    boost::intrusive_ptr<CProbeWindow> window{new CProbeWindow(log, "win")};
    uint32_t windowId = 0;

    void SetUp() override
    {
        KX_REQUIRE_DISPLAY();
        system.SetWindowHidden(true);
        system.SetClient(&client);
        ASSERT_TRUE(system.CreateMainWindow(false, true, 640, 480));
        // The pushed events name their window by this id, as real input from SDL does.
        windowId = SDL_GetWindowID(static_cast<SDL_Window*>(system.GetNativeWindow()));
        // Creating the window leaves events of its own behind. The pump brings the pending ones
        // into SDL's queue first, because the flush drops just what is queued already; without the
        // pair they would mix with the test's input.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        gui::SetSystemIntegration(&system);
        manager.SetReplay(&record, &playback);
        // A 320 x 240 design shown at 2x.
        manager.SetViewport({0, 0, 640, 480}, {2, 2});
        manager.SetMainWindow(window);
        manager.SwitchWindow();
    }
    void TearDown() override
    {
        // The global pointer must not outlast system, which dies with the fixture.
        gui::SetSystemIntegration(nullptr);
        // SDL's modifier state belongs to the process. A Ctrl left over from one test would turn
        // the "state 0" expected by another into "state 2".
        SDL_SetModState(KMOD_NONE);
    }

    // Pushing an event does not change SDL's own keyboard state, so a test sets modifiers with
    // SDL_SetModState before it calls this.
    void PushKey(SDL_Keycode key, bool down = true)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        // As SDL makes key events: they carry the modifiers held at their moment.
        e.key.keysym.mod = static_cast<uint16_t>(SDL_GetModState());
        // SDL copies the event into its queue, so the local may go; 1 means it was queued, neither
        // filtered out nor failed. The assertion leaves this helper, not the calling test.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Takes window pixels, twice the design coordinates seen in the log: (40, 40) here is (20, 20)
    // there. A clicks value of 2 marks the second press of a double click.
    void PushButton(int x, int y, uint8_t button, bool down, uint8_t clicks = 1)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // Key messages carry the platform's key data word (repeat count, scan code): compared up to "data".
    bool LoggedKey(const std::string& head) const
    {
        // Matches at position 0 only, and the added " data " closes the state number, so "state 2"
        // cannot match a line with "state 20".
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.rfind(head + " data ", 0) == 0; });
    }
    std::string Dump() const
    {
        std::string all;
        for (const auto& l : log)
            all += l + "\n";
        return all;
    }
};

} // namespace

TEST_F(SdlInput, PushedEventsArriveAsWidgetEventsInDesignCoordinates)
{
    // The button covers design x 90 to 130 and y 40 to 60, the panel the whole design. A press at
    // pixel (20, 30), design (10, 15), therefore misses the button and reaches the panel.
    auto button = AddProbe(*window, log, "button", {90, 40, 40, 20}, 2);
    AddProbe(*window, log, "panel", {0, 0, 320, 240}, 1)->handles = false;
    window->SetChildFocused(button.get());

    // Held for the whole run. SDL's mouse events have no modifier field, so the "state 2" in the
    // mouse lines shows that the platform layer adds it from the held state.
    SDL_SetModState(KMOD_LCTRL);
    PushKey(SDLK_LEFT);
    PushKey(SDLK_F5, false);
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = windowId;
        // Two bytes in UTF-8 but a single UTF-16 unit, U+00E9, hence one char event with 233.
        std::strcpy(e.text.text, "é");
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    PushButton(200, 100, SDL_BUTTON_LEFT, true);
    PushButton(200, 100, SDL_BUTTON_LEFT, false);
    // Pixel 201 is design 100.5; the half is dropped, so the double click is logged at 10,10 like
    // the first press.
    PushButton(201, 101, SDL_BUTTON_LEFT, true, 2);
    PushButton(201, 101, SDL_BUTTON_LEFT, false, 2);
    // Deliberately never released: the capture count at the end depends on it.
    PushButton(20, 30, SDL_BUTTON_RIGHT, true, 2);
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId;
        e.wheel.y = -2;
        e.wheel.preciseY = -2;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    client.stopAfter = 5;
    system.Run();

    // Keys go to the focused button with engine codes and the Ctrl bit; the character as UTF-16.
    EXPECT_TRUE(LoggedKey("button keydown 10000 state 2")) << Dump();
    EXPECT_TRUE(LoggedKey("button keyup 10019 state 2"));
    EXPECT_TRUE(LoggedKey("button char 233 state 2"));
    // Window pixel (200, 100) is design (100, 50): the button's (10, 10). Pointer pass, then broadcast pass.
    const auto at = std::find(log.begin(), log.end(), "button down 10,10 button 0 state 2 b0");
    // Must stop the test here, since the next two lines read the neighbours of this entry.
    ASSERT_NE(at, log.end()) << Dump();
    EXPECT_EQ(*(at - 1), "win down 100,50 button 0 state 2 b0");
    EXPECT_EQ(*(at + 1), "win down 100,50 button 0 state 2 b1");
    EXPECT_TRUE(Logged("button dblclick 10,10 state 2 b0"));
    EXPECT_TRUE(Logged("panel down 10,15 button 1 state 2 b0")) << "a right double click is a second right press";
    // Looks for two pieces of the line, so the check does not depend on which widget took the
    // wheel or where the pointer was.
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) {
                               return l.find(" wheel ") != std::string::npos && l.find("steps -2") != std::string::npos;
                           }),
              log.end());
    EXPECT_EQ(manager.GetCaptureCount(), 1) << "the right press is still held";
}

TEST_F(SdlInput, AModalWindowSwallowsInputAndEndModalReturnsFromTheNestedLoop)
{
    auto button = AddProbe(*window, log, "button", {0, 0, 100, 100}, 1);
    boost::intrusive_ptr<CProbeWindow> dialog(new CProbeWindow(log, "dialog"));
    dialog->SetOffset(200, 100);
    int result = -1;
    int passesInModal = 0;
    // Runs inside system.Run() and captures by reference, so it opens the dialog that the variable
    // holds at that moment, and its results are readable after the run.
    button->onMouseDown = [&] {
        // The press pushed at the end of this handler comes back to the same button. A result
        // other than -1 says that the dialog has already run, so no second one opens.
        if (result != -1)
            return;
        const int before = client.passes;
        // Blocks until EndModal; meanwhile the nested loop takes the events still queued, and its
        // passes raise client.passes.
        result = window->DoModal(dialog);
        passesInModal = client.passes - before;
        PushButton(60, 60, SDL_BUTTON_LEFT, true); // after the run: the button's again
    };
    // The dialog ends its run on Escape.
    struct CEscapeWindow : CProbeWindow {
        using CProbeWindow::CProbeWindow;
        bool OnKeyDown(int key, int s, uint32_t d, bool b) override
        {
            // The base logs the key before the run ends, so the log holds the Escape line, with
            // its engine code 10014.
            CProbeWindow::OnKeyDown(key, s, d, b);
            if (key == 10014)
                EndModal(7);
            return true;
        }
    };
    dialog.reset(new CEscapeWindow(log, "dialog"));
    dialog->SetOffset(200, 100);

    PushButton(20, 20, SDL_BUTTON_LEFT, true);  // opens the dialog, inside the handler
    PushButton(20, 20, SDL_BUTTON_LEFT, false); // seen in the nested loop: the dialog's, not the button's
    // Design (20, 20) lies inside the button, so a "button down 20,20" line would show input
    // leaking past the dialog.
    PushButton(40, 40, SDL_BUTTON_LEFT, true);
    PushKey(SDLK_ESCAPE);
    PushButton(40, 40, SDL_BUTTON_LEFT, false); // the pass that ended the run still delivers its events
    client.stopAfter = 10;
    system.Run();

    EXPECT_EQ(result, 7);
    EXPECT_GT(passesInModal, 0) << "the nested loop ran updates of its own";
    EXPECT_EQ(window->GetChildWindow(), nullptr) << "the modal window was removed when the run ended";
    EXPECT_EQ(std::count(log.begin(), log.end(), "button down 10,10 button 0 state 0 b0"), 1) << Dump();
    // The dialog stands at (200, 100), so design (10, 10) is (-190, -90) to it: it gets presses
    // and releases even outside its own area.
    EXPECT_TRUE(Logged("dialog up -190,-90 button 0 state 0 b0")) << Dump();
    EXPECT_TRUE(Logged("dialog down -180,-80 button 0 state 0 b0"));
    EXPECT_FALSE(Logged("button down 20,20 button 0 state 0 b0"));
    EXPECT_TRUE(LoggedKey("dialog keydown 10014 state 0")) << Dump();
    EXPECT_TRUE(Logged("dialog up -180,-80 button 0 state 0 b0"));
    const auto closed = std::find(log.begin(), log.end(), "dialog closing");
    ASSERT_NE(closed, log.end());
    // Searching from the closing line on proves the order: the button gets the press at pixel (60,
    // 60), design (30, 30), after the dialog is gone.
    EXPECT_NE(std::find(closed, log.end(), "button down 30,30 button 0 state 0 b0"), log.end()) << Dump();
}
