// The game application with its real platform, renderer and toolkit on a fixture game (under Xvfb): the main window
// comes from "properties/gui.xml" through the widget factory, a replay file (started as Ctrl+Alt+P starts one)
// clicks a widget added to it, the widget opens a modal child that runs the nested loop, and the custom cursor is
// drawn at the pointer.
#include "app/GameWiring.h"
#include "core/text/TextConversion.h"
#include "game/App.h"
#include "gui/Cursor.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Record.h"
#include "platform/sdl/SdlSystemIntegration.h"
#include "script/lua/Lua.h"
#include "tests/app/WatchedGame.h"
#include "tests/gui/GuiProbes.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/RequireDisplay.h"
#include "tests/support/core/ScratchFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kx;
using test::CProbeWindow;
using test::EventLog;

using kx::test::SolidPng;

// A 1024 x 768 design in a 1024 x 768 window, texture cursors with a green
// 16 x 16 pointer.
void WriteFixtureGame()
{
    kx::test::WriteFile(
        "game.xml",
        std::string_view("<?xml version=\"1.0\" encoding=\"utf-8\"?><game><settings debug=\"0\" company=\"KxTests\" "
                         "product=\"Wiring\" "
                         "window_title=\"kx wiring\" all_on_demand=\"true\" start_screen=\"main\"/></game>"));
    kx::test::WriteFile(
        "properties/gui.xml",
        std::string_view("<?xml version=\"1.0\" encoding=\"utf-8\"?><GUI><window id=\"main\">"
                         "<image_widget id=\"backdrop\" width=\"1024\" height=\"768\"/></window></GUI>"));
    kx::test::WriteFile(
        "properties/constants.xml",
        std::string_view("<?xml version=\"1.0\" encoding=\"utf-8\"?><Constants><default_options>"
                         "<option id=\"screen_width\" value=\"1024\"/><option id=\"screen_height\" value=\"768\"/>"
                         "<option id=\"custom_cursors\" value=\"true\"/></default_options></Constants>"));
    // The start script notes what the script API held when it ran: the game's tables, the quest engine's qe (the
    // mini-games only come with a level's own state).
    kx::test::WriteFile(
        "scripts/init.lua",
        std::string_view("init_saw = tostring(game ~= nil) .. ' ' .. tostring(qe ~= nil and "
                         "qe.CSceneGroup ~= nil and qe.misc.ReplaceTextInClip ~= nil) .. ' ' .. "
                         "tostring(kminigames ~= nil)\nfunction ShoudDisableSaves() return false end\n"));
    kx::test::WriteFile("gfx/pointer.png", SolidPng(16, 0x00FF00));
    kx::test::WriteFile(
        "properties/resources.xml",
        std::string_view(
            "<?xml version=\"1.0\"?><resources><surfaces><surface path=\"gfx/pointer.png\"/></surfaces>"
            "<group id=\"gui\"><image id=\"gui_cursors_pointer\" path=\"gfx/pointer.png\"/></group></resources>"));
    // A game has its main script; this one's windows need nothing of it.
    kx::test::WriteFile("scripts/main.lua", std::string_view("function Init() end\n"));
}

// Move onto the widget, press and release there (design coordinates, 100 ms apart).
void WriteClickReplay(const char* path)
{
    uint32_t now = 0;
    replay::CRecord record([&] { return now; });
    record.Start();
    now = 100;
    record.AddMouseMove({300, 200}, 0);
    now = 200;
    record.AddMouseDown({300, 200}, gui::CBaseWidget::LeftButton, 0);
    now = 300;
    record.AddMouseUp({300, 200}, gui::CBaseWidget::LeftButton, 0);
    ASSERT_TRUE(record.SaveEvents(misc::Utf8ToWide(path)));
}

// Ends its nested run from its own third update and looks at the screen on the second.
class CDialog : public CProbeWindow {
public:
    CDialog(EventLog& log, std::function<void()> onSecondUpdate) : CProbeWindow(log, "dialog"), m_look(onSecondUpdate)
    {
    }
    void DoUpdate() override
    {
        CProbeWindow::DoUpdate();
        if (++m_updates == 2)
            m_look();
        if (m_updates == 3)
            EndModal(5);
    }

private:
    std::function<void()> m_look;
    int m_updates = 0;
};

TEST(GameWiring, AReplayedClickReachesAWidgetWhoseModalChildRunsTheNestedLoopUnderTheCustomCursor)
{
    KX_REQUIRE_DISPLAY();
    kx::test::CScratchFolder game{kx::test::CScratchFolder::Enter};
    WriteFixtureGame();
    WriteClickReplay("click.rec");
    const kx::test::CFreshGameContent fresh;

    EventLog log;
    std::vector<int> underPointer;
    int modalResult = -1;
    {
        // As the executable does: the script API before the game binds its first state.
        kx::app::InstallGameBindings();
        auto platform = std::make_unique<platform::CSdlSystemIntegration>(false);
        platform::CSdlSystemIntegration* system = platform.get();
        game::CApp app(std::make_unique<game::CRendererAdapter>(), std::make_unique<game::CGameServices>(),
                       std::move(platform), {"kxgame"});
        ASSERT_TRUE(app.Init());
        EXPECT_TRUE(gui::CCursor::Instance().IsCustomCursorsEnabled());
        lua_State* L = app.GetMainLua()->GetLuaState();
        lua_getglobal(L, "init_saw");
        EXPECT_STREQ(lua_tostring(L, -1), "true true false");
        lua_pop(L, 1);

        // The main window is the game's start screen, read from "properties/gui.xml" through the widget factory.
        const gui::CBaseWindow::WindowPtr main = gui::CWidgetManager::Instance().GetPendingWindow();
        ASSERT_NE(main, nullptr);
        EXPECT_STREQ(main->GetId().c_str(), "main");
        ASSERT_EQ(main->GetWidgets().size(), 1u);
        auto target = test::AddProbe(*main, log, "target", {250, 150, 100, 100}, 1);
        boost::intrusive_ptr<CDialog> dialog(new CDialog(log, [&] {
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(static_cast<SDL_Window*>(system->GetNativeWindow()), &wx, &wy);
            // The pointer's hot spot is the cursor image's centre; look a few pixels off it, inside the image.
            underPointer = test::ScreenPixel(wx + 300 + 3, wy + 200 + 3);
        }));
        target->onMouseDown = [&] {
            modalResult = main->DoModal(dialog);
            app.Stop();
        };
        app.GetServices().StartPlayback("click.rec");
        ASSERT_TRUE(app.GetServices().IsPlaybackPlaying());
        // A window that never gets the focus gets no updates either: after 20 s a quit request ends the run.
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        });
        app.Run();
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_one();
        watchdog.join();
        gui::CWidgetManager::Instance().Shutdown();
    }

    EXPECT_EQ(modalResult, 5);
    // The press arrived in design coordinates, relative to the widget, before the nested loop ran.
    const auto down = std::find(log.begin(), log.end(), "target down 50,50 button 0 state 0 b0");
    ASSERT_NE(down, log.end()) << testing::PrintToString(log);
    EXPECT_EQ(std::count(down, log.end(), "dialog update"), 3);
    EXPECT_EQ(underPointer, (std::vector<int>{0, 255, 0}));
}

} // namespace
