/*
 * Drives the application with a recording renderer, recording services and a fake system
 * integration, and checks its reactions from what they noted down. Messages go in through the fake
 * system; the outcome is read from counters, from the log file and from the list of service calls,
 * which Take returns and empties. Most expectations therefore cover exactly the calls since the
 * previous Take, in order. The settings are read while the application is being constructed, so
 * the game's XML has to be in place before that.
 */
#include "core/diag/Logger.h"
#include "platform/VirtualKeys.h"
#include "tests/support/core/ShellFakes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace {

using namespace kx::core;
using kx::test::AppFixture;
using kx::test::GameXml;
using Calls = std::vector<std::string>;
using IntVec = kx::misc::Vector<int>;

// The logger is flushed first so that lines still held back reach the file before it is read. A
// log that cannot be opened gives an empty string.
std::string ReadLog(const CApplication& app)
{
    kx::diag::CLogger::Instance().Flush();
    std::ifstream in(app.GetAppDataFolder() / "log.kxlog");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Counts occurrences that do not overlap, since the search goes on behind each hit. The searched
// text must not be empty: the position would then never advance.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

TEST(Application, ReadsTheGameSettingsAndComposesTheTitle)
{
    // The version is split by 100: 105 gives 1 and 5, shown as "1.5", and 1010 gives "10.10". A
    // version that is no number counts as 0, an empty debug level as 0, and a window_title
    // replaces the composed title altogether.
    struct Case {
        const char* settings;
        const char16_t* title;
        uint32_t debug;
    } cases[] = {
        {R"(company="Kx" product="Demo" version="105")", u"Demo 1.5", 0},
        {R"(company="Kx" product="Demo" version="1010" debug="2")", u"Demo 10.10", 2},
        {R"(company="Kx" product="Demo" version="x1" debug="")", u"Demo 0.0", 0},
        {R"(company="Kx" product="Demo" window_title="Own" version="7")", u"Own", 0},
    };
    for (const Case& c : cases) {
        // Has to come before the application, whose constructor reads the settings from it.
        GameXml xml(std::string("<game><settings ") + c.settings + "/></game>");
        CApplication app(std::make_unique<kx::test::CRecordingRenderer>(), nullptr);
        EXPECT_EQ(app.GetWindowTitle(), c.title) << c.settings;
        EXPECT_EQ(app.GetDebugLevel(), c.debug) << c.settings;
        EXPECT_EQ(app.GetAppDataFolder().filename(), "Demo");
        EXPECT_EQ(app.GetAppDataFolder().parent_path().filename(), "Kx");
    }
    GameXml missing("");
    CApplication app(std::make_unique<kx::test::CRecordingRenderer>(), nullptr);
    // The product is empty, but the space between it and the version remains.
    EXPECT_EQ(app.GetWindowTitle(), u" 0.0");
    EXPECT_EQ(app.GetProduct(), u"");
}

TEST(Application, ANamelessGameHasNoDataFolderAndLeavesTheDataHomeAlone)
{
    // XDG_DATA_HOME must be set in the environment of the tests: getenv returns null otherwise,
    // and no path can be built from that.
    const std::filesystem::path home = std::getenv("XDG_DATA_HOME");
    std::filesystem::create_directories(home / "saves");
    const std::string foreign = "another program's line\n";
    // These are names the game might write in its own folder. Joined to an empty folder name, they
    // would land directly in the data home, so files of the same names are planted there to reveal
    // it.
    for (const char* name : {"log.kxlog", "saves/options.xml"})
        std::ofstream(home / name) << foreign;
    // Four ways to be nameless: no settings at all, no names, an empty product and an empty
    // company. One missing half is enough to go without a folder.
    for (const char* body : {"", "<game><settings/></game>", R"(<game><settings company="Kx" product=""/></game>)",
                             R"(<game><settings company="" product="Demo"/></game>)"}) {
        GameXml xml(body);
        CApplication app(std::make_unique<kx::test::CRecordingRenderer>(), nullptr);
        EXPECT_TRUE(app.GetAppDataFolder().empty()) << body << ": " << app.GetAppDataFolder();
        // Logs an error and flushes it, so that a log wrongly opened in the data home would have
        // changed the planted file by the time it is compared.
        KX_LOG("app", kx::diag::LogError, "a line that must reach no other program's log");
        kx::diag::CLogger::Instance().Flush();
    }
    for (const char* name : {"log.kxlog", "saves/options.xml"}) {
        std::ifstream in(home / name);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), foreign) << name;
    }
}

TEST(Application, PerUserFolderIsOwnerOnlyAndCannotLeaveTheDataHome)
{
    GameXml xml(R"(<game><settings company=".." product="a/../../b"/></game>)");
    CApplication app(std::make_unique<kx::test::CRecordingRenderer>(), nullptr);
    const std::filesystem::path folder = app.GetAppDataFolder();
    // Each slash becomes an underscore, which leaves one folder name whose inner dots no longer
    // climb. The company ".." consists of dots alone and would still climb, so its dots are
    // replaced as well.
    EXPECT_EQ(folder.filename(), "a_.._.._b");
    EXPECT_EQ(folder.parent_path().filename(), "__");
    // The mask drops special bits such as set-group-ID, which a parent folder may pass on, and
    // leaves the nine permission bits for the comparison.
    const auto perms = std::filesystem::status(folder).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::exists(folder / "log.kxlog"));
}

// A data folder that is a link to nothing or a loop of links has no log to tell it in: whoever started the game
// hears it once on standard error, and the game still starts.
TEST(Application, ADataFolderThatCannotBeReachedIsSaidOnStandardError)
{
    // A company folder used by this test alone, so removing it afterwards touches nothing else in
    // the data home.
    const std::filesystem::path company = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "KxUnreachable";
    const std::filesystem::path folder = company / "Demo";
    const struct {
        std::filesystem::path target;
        // The first link points to a name that is never created, the second to itself.
        const char* why;
    } cases[] = {{company / "gone", "is a link to nothing"}, {folder, "is a loop of links"}};
    for (const auto& c : cases) {
        std::filesystem::create_directories(company);
        std::filesystem::create_symlink(c.target, folder);
        GameXml xml(R"(<game><settings company="KxUnreachable" product="Demo"/></game>)");
        // The capture starts before the application is built, because the message is written by
        // its constructor.
        testing::internal::CaptureStderr();
        // The optional lets the application be destroyed before its folder is removed and before
        // the next case makes a new link.
        std::optional<CApplication> app;
        app.emplace(std::make_unique<kx::test::CRecordingRenderer>(), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Count(said, "\"" + folder.string() + "\" " + c.why), 1u) << said;
        EXPECT_EQ(app->GetAppDataFolder(), folder);
        app.reset();
        std::filesystem::remove_all(company);
    }
}

TEST(Application, InitStopsAtASecondInstanceAndAtAPlatformFailure)
{
    AppFixture f;
    // The refusals are tried on one application, one after the other. Neither may spoil it for the
    // last call, which has to succeed.
    f.system.singleInstance = false;
    EXPECT_FALSE(f.app->Init());
    f.system.singleInstance = true;
    f.system.initResult = false;
    EXPECT_FALSE(f.app->Init());
    EXPECT_NE(ReadLog(*f.app).find("[app][3]: error in m_SystemIntegration->Init"), std::string::npos);
    f.system.initResult = true;
    EXPECT_TRUE(f.app->Init());
    EXPECT_EQ(f.renderer->enumerations, 3);
}

TEST(Application, ShutdownRunsOnceAndAQuitRequestEndsTheLoop)
{
    AppFixture f;
    // Only asks for the end: the following Update carries it out, which is why the state is
    // checked after that.
    f.app->Shutdown();
    f.app->Update();
    EXPECT_TRUE(f.app->IsShutDown());
    EXPECT_EQ(f.app->GetState(), CApplication::StateShutDown);
    EXPECT_EQ(f.system.stops, 1);
    // Calling it again after the end must do nothing, so the counters stay at 1 and the log has
    // each line once.
    f.app->DoShutdown();
    f.app->Update();
    EXPECT_EQ(f.system.stops, 1);
    EXPECT_EQ(f.system.releases, 1);
    EXPECT_EQ(f.renderer->releases, 1);
    const std::string log = ReadLog(*f.app);
    EXPECT_EQ(Count(log, "shutdown..."), 1u);
    EXPECT_EQ(Count(log, "shutdown complete..."), 1u);
    EXPECT_EQ(f.services->Take(), (Calls{"ReleaseWindows", "StopLimiter"}));
}

TEST(Application, CloseQuitAndEndSessionStopTheLoop)
{
    AppFixture f;
    // No Update runs in between, so the shutdown is not carried out and each of the three messages
    // adds its own stop.
    for (uint32_t message : {MsgClose, MsgQuit, MsgEndSession})
        f.system.Send(message);
    EXPECT_EQ(f.system.stops, 3);
}

TEST(Application, MinimiseThenDeactivatePausesOnceAndResumesOnce)
{
    AppFixture f;
    f.app->Load();
    // Minimising already pauses everything, so the deactivation that follows finds nothing left to
    // do. On the way back restoring resumes only sounds and movies; time waits until the
    // application is active again.
    f.system.Send(MsgSize, SizeMinimized);
    EXPECT_EQ(f.services->Take(), (Calls{"PauseSounds", "PauseMovies", "PauseTime", "ReleaseCapture"}));
    EXPECT_FALSE(f.app->IsActive());
    f.system.Send(MsgActivateApp, 0);
    EXPECT_EQ(f.services->Take(), Calls{});
    f.system.Send(MsgSize, SizeRestored);
    EXPECT_EQ(f.services->Take(), (Calls{"ResumeSounds", "ResumeMovies"}));
    f.system.Send(MsgActivateApp, 1);
    EXPECT_EQ(f.services->Take(), (Calls{"ResumeTime", "Widgets 28"}));
    EXPECT_TRUE(f.app->IsActive());
}

TEST(Application, DeactivationPausesTheVideoButMinimisingDoesNot)
{
    AppFixture f;
    f.app->Load();
    f.system.Send(MsgActivateApp, 0);
    // Here the window stays visible, and the video is paused too. Reactivation resumes exactly
    // what was paused, time first.
    EXPECT_EQ(f.services->Take(), (Calls{"PauseTime", "ReleaseCapture", "PauseSounds", "PauseVideo", "PauseMovies"}));
    // Exactly one call is expected, and it makes the cursor visible while another program is in
    // front.
    EXPECT_EQ(f.system.cursorShown, std::vector<bool>{true});
    f.system.Send(MsgActivateApp, 1);
    EXPECT_EQ(f.services->Take(), (Calls{"ResumeTime", "ResumeSounds", "ResumeVideo", "ResumeMovies", "Widgets 28"}));
}

// Opens a window into loading: the callback runs after the base class has loaded but before Load
// returns, while the application still counts as loading. An empty callback is skipped.
struct LoadingApp : CApplication {
    using CApplication::CApplication;
    void DoLoad() override
    {
        CApplication::DoLoad();
        if (during)
            during();
    }
    std::function<void()> during;
};

TEST(Application, FullScreenLoadingWaitsInactiveWithoutPausingTime)
{
    // The application takes ownership of both objects, so raw pointers are kept before the move to
    // set them up and read them later.
    auto r = std::make_unique<kx::test::CRecordingRenderer>();
    auto s = std::make_unique<kx::test::CRecordingServices>();
    auto* renderer = r.get();
    auto* services = s.get();
    kx::test::CFakeSystemIntegration system;
    LoadingApp app(std::move(r), std::move(s));
    app.SetSystemIntegration(&system);
    renderer->fullScreen = true;
    std::vector<uint32_t> states;
    Calls whileInactive, onReturn;
    // Runs inside Load and sends the application away and back in the middle of it. Each Take
    // separates the calls made on leaving from those made on return.
    app.during = [&] {
        states.push_back(app.GetState());
        system.Send(MsgActivateApp, 0);
        states.push_back(app.GetState());
        whileInactive = services->Take();
        system.Send(MsgActivateApp, 1);
        states.push_back(app.GetState());
        onReturn = services->Take();
    };
    app.Load();
    EXPECT_EQ(states, (std::vector<uint32_t>{CApplication::StateLoading, CApplication::StateLoadingInactive,
                                             CApplication::StateLoading}));
    EXPECT_EQ(whileInactive, (Calls{"ReleaseCapture", "PauseSounds", "PauseVideo", "PauseMovies"}));
    // Time was not paused, so it is not resumed either.
    EXPECT_EQ(onReturn, (Calls{"ResumeSounds", "ResumeVideo", "ResumeMovies", "Widgets 28"}));
    EXPECT_EQ(app.GetState(), CApplication::StateRunning);
}

TEST(Application, MaximisingIsRefused)
{
    AppFixture f;
    // The size message would normally go on to the default processing. The unchanged counter shows
    // that it was swallowed, and the window is told to restore itself instead.
    const int defaultsBefore = f.system.defaults;
    f.system.Send(MsgSize, SizeMaximized);
    EXPECT_EQ(f.system.showCommands, std::vector<int>{ShowCommandRestore});
    EXPECT_EQ(f.system.defaults, defaultsBefore);
    EXPECT_FALSE(f.app->IsMinimized());
}

TEST(Application, CtrlAltPTogglesThePlaybackAndHidesTheKey)
{
    AppFixture f;
    f.system.modifiers = ModifierCtrl | ModifierAlt;
    // A result of 1 means that the key was consumed. With Ctrl and Alt held both P and F1 toggle,
    // so the first press starts the playback and the second stops it; neither reaches the widgets.
    EXPECT_EQ(f.system.Send(MsgKeyDown, 'P'), 1);
    EXPECT_EQ(f.system.Send(MsgKeyDown, VkF1), 1);
    EXPECT_EQ(f.services->Take(), (Calls{"StartPlayback replay", "StopPlayback"}));
    // Without Alt the same key is an ordinary one: the result is 0 and the widgets get the
    // message.
    f.system.modifiers = ModifierCtrl;
    EXPECT_EQ(f.system.Send(MsgKeyDown, 'P'), 0);
    EXPECT_EQ(f.services->Take(), (Calls{"Widgets 256"}));
}

TEST(Application, ShutDownApplicationOnlyRunsTheDefaultProcessing)
{
    AppFixture f;
    f.app->DoShutdown();
    // Drops the calls of the shutdown itself, so the empty list below speaks only for the close
    // message.
    f.services->Take();
    f.system.Send(MsgClose);
    EXPECT_EQ(f.system.stops, 0);
    EXPECT_EQ(f.services->Take(), Calls{});
}

TEST(Application, ZeroSizeTakesTheDesktopInFullScreen)
{
    AppFixture f;
    f.renderer->modes = {{1920, 1080, true}};
    // One zero is enough: the height of 768 is ignored, and full screen and 32 bits are used
    // although both arguments are false.
    EXPECT_TRUE(f.app->ChangeScreenMode(false, false, 0, 768));
    EXPECT_TRUE(f.renderer->fullScreen);
    EXPECT_TRUE(f.renderer->is32);
    EXPECT_EQ(f.renderer->width, 1920u);
    EXPECT_EQ(f.renderer->height, 1080u);
    uint32_t w = 0, h = 0;
    f.app->GetScreenMode(w, h);
    // GetScreenMode returns the size that was asked for, 0 x 768, and not the 1920 x 1080 in use.
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 768u);
    // Back to a window: the device is re-created for the window first, and the size is fitted.
    f.system.dpi = 120;
    // At 120 dpi the window grows by 120 / 96 = 1.25, from 1024 x 768 to 1280 x 960. Asking for
    // 1024 x 768 again must still count as the same mode, although the renderer holds the larger
    // size.
    EXPECT_TRUE(f.app->ChangeScreenMode(false, true, 1024, 768));
    EXPECT_EQ(f.renderer->windowedSwitches, 1);
    EXPECT_EQ(f.renderer->width, 1280u);
    EXPECT_EQ(f.renderer->height, 960u);
    // The same mode again is no change.
    EXPECT_FALSE(f.app->ChangeScreenMode(false, true, 1024, 768));
}

// The window moves and the picture scales under the pointer: the pointer is put back on the place of the picture it
// was on (a 1024 x 576 picture, in a window at (100, 50) and on a 1280 x 1024 screen, letterboxed by 152 rows).
TEST(Application, ScreenModeSwitchKeepsThePointerOnTheSamePlaceOfThePicture)
{
    AppFixture f;
    f.renderer->modes = {{1280, 1024, true}};
    // Full screen scales this picture by 1280 / 1024 = 1.25 to 720 rows, which leaves (1024 - 720)
    // / 2 = 152 rows above it.
    f.renderer->sourceWidth = 1024, f.renderer->sourceHeight = 576;
    f.renderer->letterboxes = true;
    f.system.placesWindows = true;
    f.system.windowedOrigin = {100, 50};
    ASSERT_TRUE(f.app->ChangeScreenMode(false, true, 1024, 576));
    // Forgets pointer moves from the setup, so the counts below belong to the switches under test.
    f.system.cursorSets.clear();
    // In the window, on the design pixel (369, 288).
    f.system.cursor = {100 + 369, 50 + 288};
    ASSERT_TRUE(f.app->ChangeScreenMode(true, true, 1280, 1024));
    ASSERT_EQ(f.system.cursorSets.size(), 1u);
    // The centre of the pixel is scaled, not its corner, so that the way back ends on the same
    // pixel: 461.5 / 1.25 = 369.2 gives 369, while 461 / 1.25 = 368.8 would give 368 and drift by
    // one.
    EXPECT_EQ(f.system.cursorSets[0], IntVec(461, 152 + 360)) << "(369.5, 288.5) * 1.25, below the bar";
    // Back from full screen, from the same place.
    f.system.cursor = f.system.cursorSets[0];
    ASSERT_TRUE(f.app->ChangeScreenMode(false, true, 1024, 576));
    ASSERT_EQ(f.system.cursorSets.size(), 2u);
    EXPECT_EQ(f.system.cursorSets[1], IntVec(100 + 369, 50 + 288));
    // A pointer off the window stays where the player left it.
    f.system.cursor = {20, 20};
    // The window starts at (100, 50), so (20, 20) lies outside the picture and the count of
    // pointer moves stays at 2.
    ASSERT_TRUE(f.app->ChangeScreenMode(true, true, 1280, 1024));
    EXPECT_EQ(f.system.cursorSets.size(), 2u);
}

TEST(Application, FailedWindowSetupResumesTimeAndReportsNoChange)
{
    AppFixture f;
    f.system.createResult = false;
    f.services->Take();
    EXPECT_FALSE(f.app->ChangeScreenMode(false, true, 800, 600));
    // Time is stopped for the switch and must run again on the failing path too, or the game would
    // stay frozen.
    EXPECT_EQ(f.services->Take(), (Calls{"PauseTime", "ResumeTime"}));
    EXPECT_EQ(f.renderer->width, 0u);
}

TEST(Application, LetterboxBarsAreOpaqueBlackOnTheSpareSides)
{
    // The bars are drawn in design coordinates with the origin at the corner of the picture, so
    // pixel offsets are divided by the scale: 107 / (1066 / 1024) is about 102.8. The first bar
    // starts at a negative position, and the second where the design ends, at 1024 or 768.
    struct Case {
        const char* what;
        kx::misc::FloatRect active;
        float scaleX, scaleY;
        std::vector<kx::misc::FloatRect> bars;
    } cases[] = {
        // 4:3 design in a 16:10 window of 1280 x 800: used width 1066, offset 107.
        {"left and right",
         {107, 0, 1066, 800},
         1066.0f / 1024,
         800.0f / 768,
         {{-107 / (1066.0f / 1024), 0, 107 / (1066.0f / 1024), 768}, {1024, 0, 107 / (1066.0f / 1024), 768}}},
        {"top and bottom", {0, 128, 1024, 768}, 1, 1, {{0, -128, 1024, 128}, {0, 768, 1024, 128}}},
        {"none", {0, 0, 1024, 768}, 1, 1, {}},
    };
    for (const Case& c : cases) {
        AppFixture f;
        f.renderer->active = c.active;
        f.renderer->scaleX = c.scaleX;
        f.renderer->scaleY = c.scaleY;
        f.app->Render();
        // Asserted, not merely expected, because the loop below indexes the fills by the number of
        // bars.
        ASSERT_EQ(f.renderer->fills.size(), c.bars.size()) << c.what;
        for (size_t i = 0; i < c.bars.size(); ++i) {
            const auto& got = f.renderer->fills[i];
            EXPECT_EQ(got.argb, 0xFF000000u) << c.what;
            EXPECT_FLOAT_EQ(got.rect.X, c.bars[i].X) << c.what;
            EXPECT_FLOAT_EQ(got.rect.Y, c.bars[i].Y) << c.what;
            EXPECT_FLOAT_EQ(got.rect.Width, c.bars[i].Width) << c.what;
            EXPECT_FLOAT_EQ(got.rect.Height, c.bars[i].Height) << c.what;
        }
    }
}

TEST(Application, NothingIsDrawnWhileMinimisedOrInactive)
{
    AppFixture f;
    f.system.Send(MsgActivateApp, 0);
    f.app->Render();
    // Reactivated before it is minimised, so the second Render is refused for the minimised window
    // alone.
    f.system.Send(MsgActivateApp, 1);
    f.system.Send(MsgSize, SizeMinimized);
    f.app->Render();
    EXPECT_EQ(f.renderer->scenes, 0);
    f.system.Send(MsgSize, SizeRestored);
    f.app->Render();
    EXPECT_EQ(f.renderer->scenes, 1);
}

TEST(Application, AHeldFrameIsDrawnButUpdatesNothingAndAQuitRequestStillEndsTheGame)
{
    AppFixture f;
    // An empty list of texts switches holding off, so the line logged next changes nothing and the
    // Update counts as usual.
    f.app->HoldAtLines({});
    KX_LOG("game", kx::diag::LogInfo, "menu on screen");
    f.app->Update();
    EXPECT_EQ(f.services->timeUpdates, 1) << "without texts nothing holds";
    f.app->HoldAtLines({"on screen"});
    // Contains the text "on screen", so this line is what starts the hold.
    KX_LOG("game", kx::diag::LogInfo, "options on screen");
    f.services->Take();
    for (int frame = 0; frame < 3; ++frame) {
        f.app->Update();
        f.app->Render();
        EXPECT_TRUE(f.app->IsHeld());
    }
    EXPECT_EQ(f.services->timeUpdates, 1);
    EXPECT_EQ(f.renderer->scenes, 3);
    // Three held frames pause time only once. They were all drawn, but the time counter did not
    // move.
    EXPECT_EQ(f.services->Take(), Calls{"PauseTime"});
    // The signal lets go of the held frame. The next Update resumes the clock and already does its
    // normal work, which raises the counter to 2.
    ASSERT_EQ(::raise(SIGUSR1), 0);
    f.app->Update();
    EXPECT_FALSE(f.app->IsHeld());
    EXPECT_EQ(f.services->timeUpdates, 2);
    EXPECT_EQ(f.services->Take(), Calls{"ResumeTime"});

    // The texts stay in force after a release, so another matching line holds the game again.
    KX_LOG("game", kx::diag::LogInfo, "records on screen");
    f.app->Update();
    ASSERT_TRUE(f.app->IsHeld());
    f.app->Shutdown();
    // The quit request is served although the frame is held, and time is still not updated on the
    // way.
    f.app->Update();
    EXPECT_TRUE(f.app->IsShutDown());
    EXPECT_EQ(f.system.stops, 1);
    EXPECT_EQ(f.services->timeUpdates, 2);
    f.app->HoldAtLines({});
    EXPECT_EQ(f.services->Take(), (Calls{"PauseTime", "ReleaseWindows", "StopLimiter", "ResumeTime"}))
        << "a hold that ends held resumes the clock";
}

} // namespace
