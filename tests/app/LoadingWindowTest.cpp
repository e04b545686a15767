// The game's first screen on a fixture game under Xvfb: the logo fading in (looked at on the screen half way),
// then the loading with its progress clip fading out, then the story clip, then the scripts' "Run", called once,
// and the start screen.
#include "app/GameWiring.h"
#include "core/files/FileWatcher.h"
#include "game/App.h"
#include "game/loading/LoadWindow.h"
#include "game/widgets/Branch.h"
#include "gui/WidgetManager.h"
#include "platform/sdl/SdlSystemIntegration.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"
#include "tests/app/WatchedGame.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/HandClock.h"
#include "tests/support/core/RequireDisplay.h"
#include "tests/support/core/ScratchFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kx;

void WriteFixtureGame()
{
    kx::test::WriteFile(
        "game.xml",
        std::string_view("<?xml version=\"1.0\"?><game><settings debug=\"0\" company=\"KxTests\" product=\"Loading\" "
                         "window_title=\"kx loading\" all_on_demand=\"true\" start_screen=\"main\"/></game>"));
    kx::test::WriteFile(
        "properties/constants.xml",
        std::string_view(
            "<?xml version=\"1.0\"?><Constants><default_options><option id=\"screen_width\" value=\"1024\"/>"
            "<option id=\"screen_height\" value=\"768\"/><option id=\"logos_save_proportions\" value=\"false\"/>"
            "</default_options></Constants>"));
    kx::test::WriteFile("gfx/square.png",
                        kx::test::WritePng({8, 8, 2 /* RGB */, 8, false, kx::test::Bytes(8 * 8 * 3, 255), {}, {}}));
    kx::test::WriteFile(
        "properties/resources.xml",
        std::string_view("<?xml version=\"1.0\"?><resources><surfaces><surface path=\"gfx/square.png\"/></surfaces>"
                         "<group id=\"gui\"><image id=\"square\" path=\"gfx/square.png\"/></group></resources>"));
    kx::test::WriteFile(
        "clips/bar.xml",
        std::string_view(
            R"(<?xml version="1.0"?><Clip id="bar" w="200" h="20"><image id="m" i_id="square" vis="true" at="0" p="10 10">
        <kp t="0" p="10 10" c="-1"/><kp t="1000" p="190 10" c="-1"/></image></Clip>)"));
    kx::test::WriteFile(
        "clips/story.xml",
        std::string_view(
            R"(<?xml version="1.0"?><Clip id="story" w="40" h="40"><image id="s" i_id="square" vis="true" at="0" p="20 20">
        <kp t="0" p="20 20" c="-1"/><kp t="1600" p="20 20" c="-1"/></image></Clip>)"));
    kx::test::WriteFile(
        "properties/gui.xml",
        std::string_view(
            "<?xml version=\"1.0\"?><GUI><window id=\"loading\">"
            "<clip_widget id=\"loading_progress\" clip=\"bar\" x=\"400\" y=\"600\"/>"
            "<clip_widget id=\"loading_story\" clip=\"story\" x=\"500\" y=\"300\"/></window>"
            "<window id=\"main\"><image_widget id=\"backdrop\" width=\"1024\" height=\"768\"/></window></GUI>"));
    kx::test::WriteFile("scripts/main.lua",
                        std::string_view("runs = 0\nfunction Init() end\nfunction Run() runs = runs "
                                         "+ 1 end\nfunction RunCount() return runs end\n"));
    // An orange logo, 200 x 100.
    kx::test::Bytes orange;
    for (int i = 0; i < 200 * 100; ++i)
        orange.insert(orange.end(), {240, 120, 40});
    kx::test::WriteFile("branch/logo1.jpg", kx::test::WriteJpeg(200, 100, 3, orange));
}

using kx::test::CWatchedGame;

TEST(LoadingWindow, LogoThenProgressThenStoryThenRunOnce)
{
    KX_REQUIRE_DISPLAY();
    kx::test::CScratchFolder game{kx::test::CScratchFolder::Enter};
    WriteFixtureGame();
    const kx::test::CFreshGameContent fresh;
    // The game's time moves on 20 ms a frame however long a loaded machine takes to draw one: a longer step would
    // go past the half of the logo's fade-in that is looked at, or past the whole story, between two frames.
    kx::test::CHandClock clock;

    std::vector<std::string> stages;
    std::vector<int> logoRange, aboveRange;
    int logoAlpha = -1, runsAtEnd = -1, runsWhileLoading = 0;
    std::string lastWindow;
    bool keepBefore = false, keepDuringLogo = true, keepAfter = false;
    {
        // As the executable does: the script API before the game binds its first state.
        kx::app::InstallGameBindings();
        auto platform = std::make_unique<platform::CSdlSystemIntegration>(false);
        platform::CSdlSystemIntegration* system = platform.get();
        CWatchedGame app(std::make_unique<game::CRendererAdapter>(), std::make_unique<game::CGameServices>(),
                         std::move(platform), {"kxgame"});
        keepBefore = app.GetRenderer().GetKeepAspect();
        ASSERT_TRUE(app.Init());
        boost::intrusive_ptr<game::CLoadWindow> loading(
            dynamic_cast<game::CLoadWindow*>(gui::CWidgetManager::Instance().GetPendingWindow().get()));
        ASSERT_TRUE(loading) << "the loading window is the first screen";
        ASSERT_EQ(loading->GetBranch()->GetLogoCount(), 1u);
        keepDuringLogo = app.GetRenderer().GetKeepAspect();
        int framesAfter = 0, previousAlpha = -1;
        const auto started = std::chrono::steady_clock::now();
        app.onFrame = [&] {
            clock.Advance(20);
            // A loaded machine gets all the time it needs, but a window stuck in one stage ends the test.
            if (std::chrono::steady_clock::now() - started > std::chrono::minutes(5)) {
                stages.push_back("stuck");
                app.Stop();
                return;
            }
            const auto runs = [&] { return kxbind::CallLuaFunction<int>(*app.GetMainLua(), "RunCount"); };
            const std::string stage = !loading->GetBranch()->IsFinished() ? "logo"
                                      : !loading->IsFadedOut()            ? "progress"
                                      : !loading->IsFinished()            ? "story"
                                                                          : "done";
            if (stages.empty() || stages.back() != stage)
                stages.push_back(stage);
            if (stage != "done")
                runsWhileLoading += runs();
            const int alpha = loading->GetBranch()->GetImageWidget().GetColor().a;
            // Half way into the fade-in: the frame on the screen was drawn with the previous frame's alpha.
            if (stage == "logo" && logoRange.empty() && previousAlpha >= 110 && previousAlpha <= 150) {
                int wx = 0, wy = 0, ww = 0, wh = 0;
                SDL_Window* window = static_cast<SDL_Window*>(system->GetNativeWindow());
                SDL_GetWindowPosition(window, &wx, &wy);
                SDL_GetWindowSize(window, &ww, &wh);
                // The 200 x 100 logo centred on the 1024 x 768 window (a few pixels in from its filtered edges), and
                // the window above it.
                logoRange = test::ScreenRange(wx + 416, wy + 338, 192, 92);
                aboveRange = test::ScreenRange(wx, wy, ww, 330);
                logoAlpha = previousAlpha;
                // A press skips the logo, as a player would.
                loading->GetBranch()->OnMouseDown({5, 5}, gui::CBaseWidget::LeftButton, 0, true);
            }
            previousAlpha = alpha;
            if (stage == "done" && ++framesAfter == 5) {
                keepAfter = app.GetRenderer().GetKeepAspect();
                runsAtEnd = runs();
                lastWindow = gui::CWidgetManager::Instance().GetMainWindow()->GetId().c_str();
                app.Stop();
            }
        };
        app.Run();
        gui::CWidgetManager::Instance().Shutdown();
    }

    EXPECT_EQ(stages, (std::vector<std::string>{"logo", "progress", "story", "done"}));
    EXPECT_EQ(runsWhileLoading, 0);
    EXPECT_EQ(runsAtEnd, 1) << "Run exactly once";
    EXPECT_EQ(lastWindow, "main") << "the start screen follows the loading window";
    // "logos_save_proportions" false: the logos fill the window, and the renderer's own setting comes back after.
    EXPECT_TRUE(keepBefore);
    EXPECT_FALSE(keepDuringLogo);
    EXPECT_TRUE(keepAfter);
    // The screenshot against the orange logo over black at the alpha it was drawn with: every pixel of the logo
    // within a few steps of rounding and of one frame, and black above it.
    ASSERT_EQ(logoRange.size(), 6u);
    ASSERT_EQ(aboveRange.size(), 6u);
    const int expected[3] = {240, 120, 40};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(logoRange[c], expected[c] * logoAlpha / 255, 14) << "darkest, channel " << c << " at " << logoAlpha;
        EXPECT_NEAR(logoRange[3 + c], expected[c] * logoAlpha / 255, 14) << "brightest, channel " << c;
        EXPECT_EQ(aboveRange[3 + c], 0) << "above the logo, channel " << c;
    }
}

// With file watching on (a normal start switches it off), a script rewritten while the game runs is run again
// within the watcher's second.
TEST(GameFrame, AScriptRewrittenOnDiskRunsAgainWhileTheGamePlays)
{
    KX_REQUIRE_DISPLAY();
    ASSERT_FALSE(misc::CFileWatcher::IsFileWatchingDisabled());
    kx::test::CScratchFolder game{kx::test::CScratchFolder::Enter};
    WriteFixtureGame();
    const kx::test::CFreshGameContent fresh;
    bool reloaded = false;
    {
        kx::app::InstallGameBindings();
        CWatchedGame app(std::make_unique<game::CRendererAdapter>(), std::make_unique<game::CGameServices>(),
                         std::make_unique<platform::CSdlSystemIntegration>(false), {"kxgame"});
        ASSERT_TRUE(app.Init());
        int frames = 0;
        const auto start = std::chrono::steady_clock::now();
        app.onFrame = [&] {
            if (++frames == 1) {
                // The watcher compares modification times: the new one differs from the first however fast the
                // rewrite comes.
                const auto before = std::filesystem::last_write_time("scripts/main.lua");
                kx::test::WriteFile("scripts/main.lua", std::string_view("function Init() end\nreloaded = true\n"));
                std::filesystem::last_write_time("scripts/main.lua", before + std::chrono::seconds(5));
            }
            reloaded = app.GetMainLua()->IsLuaValueDefined("reloaded");
            // The watcher looks once a second: a minute is for a loaded machine.
            if (reloaded || std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
                app.Stop();
        };
        app.Run();
        gui::CWidgetManager::Instance().Shutdown();
    }
    EXPECT_TRUE(reloaded);
}

} // namespace
