// The application's widget and replay services: the replay hot key loads "replay" and starts and stops the
// process-wide player, live input reaches the process-wide widget manager only while nothing plays.

#include "GuiProbes.h"

#include "core/time/TimeManager.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "platform/VirtualKeys.h"
#include "tests/support/core/HandClock.h"
#include "tests/support/core/ScopedEnvironment.h"
#include "tests/support/core/ScratchFolder.h"
#include "tests/support/core/ShellFakes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kx;
using namespace kx::test;

namespace {

// A replay file of one key event, far in the future so that it stays pending.
const std::string kPendingKeyReplay("\x10\0\0\0\x01\0\0\0\0\0\0\x01\x05\0\x41\0\0\0\0\0\0\0\0\0", 24);

struct GuiServices : ::testing::Test {
    CScratchFolder dir{CScratchFolder::Enter, "kx_gui"};
    // The per-user folders point into the test's folder while it lasts, and back where they were after it.
    CScopedEnvironment environment;
    CFakeSystemIntegration system;
    std::unique_ptr<core::CApplication> app;
    gui::CGuiServices* services = nullptr;

    void SetUp() override
    {
        environment.Set("XDG_DATA_HOME", (dir / "data").c_str());
        environment.Set("XDG_RUNTIME_DIR", dir.Path().c_str());
        auto s = std::make_unique<gui::CGuiServices>();
        services = s.get();
        app = std::make_unique<core::CApplication>(std::make_unique<CRecordingRenderer>(), std::move(s));
        app->SetSystemIntegration(&system);
    }
    void TearDown() override
    {
        replay::CPlayback::Instance().Stop();
        core::CTimeManager::Instance().SetLongestStep(0);
        gui::CWidgetManager::Instance().Shutdown();
        app.reset();
    }
};

} // namespace

TEST_F(GuiServices, CtrlAltPStartsThePlaybackOfTheReplayFileAndStopsIt)
{
    std::ofstream("replay", std::ios::binary) << kPendingKeyReplay;
    replay::CPlayback& playback = replay::CPlayback::Instance();
    system.modifiers = core::ModifierCtrl | core::ModifierAlt;

    EXPECT_EQ(system.Send(core::MsgKeyDown, 'P'), 1);
    EXPECT_TRUE(playback.IsPlaying());
    EXPECT_EQ(playback.GetEvents().size(), 1u);
    EXPECT_EQ(system.Send(core::MsgKeyDown, core::VkF1), 1);
    EXPECT_FALSE(playback.IsPlaying());

    // Without a file there is nothing to play.
    std::filesystem::remove("replay");
    system.Send(core::MsgKeyDown, 'P');
    EXPECT_FALSE(playback.IsPlaying());
}

TEST_F(GuiServices, WhileRecordedInputPlaysASlowUpdateMovesTheGameNoFurtherThanTheInput)
{
    CHandClock clock;
    core::CTimeManager& time = core::CTimeManager::Instance();
    replay::CPlayback& playback = replay::CPlayback::Instance();
    ASSERT_TRUE(playback.LoadEventsData(reinterpret_cast<const uint8_t*>(kPendingKeyReplay.data()),
                                        kPendingKeyReplay.size(), "replay"));
    time.Update();
    playback.Start();
    const auto slowFrame = [&] {
        services->PlaybackTick();
        clock.Advance(2500);
        time.Update();
        return time.GetFrameDelta();
    };
    EXPECT_EQ(slowFrame(), replay::CPlayback::kLongestStep);
    EXPECT_EQ(slowFrame(), replay::CPlayback::kLongestStep);
    playback.Stop();
    EXPECT_EQ(slowFrame(), 2500u) << "the input is the player's again: the game's clock is the wall clock's";
}

TEST_F(GuiServices, TheFrameSwitchesTheMainWindowAndForwardsMessagesToIt)
{
    EventLog log;
    boost::intrusive_ptr<CProbeWindow> window(new CProbeWindow(log, "main"));
    window->callBase = false;
    gui::CWidgetManager::Instance().SetMainWindow(window);
    services->SwitchAndUpdateWindow();
    EXPECT_EQ(gui::CWidgetManager::Instance().GetMainWindow(), window);

    services->HandleWindowMessage({nullptr, core::MsgKeyDown, 13, 0, 0});
    EXPECT_EQ(log, (EventLog{"main opened", "main update", "main keydown 10012 state 0 data 0 b0"}));

    services->ReleaseWindows();
    EXPECT_EQ(gui::CWidgetManager::Instance().GetMainWindow(), nullptr);
}

TEST_F(GuiServices, InitialisingTheApplicationRegistersTheStandardWidgetTypes)
{
    // The application's initialisation stops at the platform's refusal, after the registration.
    system.initResult = false;
    app->Init();
    gui::CWidgetFactory& factory = gui::CWidgetFactory::Instance();
    EXPECT_TRUE(factory.IsRegistered("image_widget"));
    EXPECT_TRUE(factory.IsRegistered("label_widget"));
}
