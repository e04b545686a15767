// The SDL platform layer under a real display (Xvfb): loops, message records, clipboard, window and pixels.

#include "core/Application.h"
#include "core/diag/Logger.h"
#include "game/render/RendererAdapter.h"
#include "platform/AudioSystemMessages.h"
#include "platform/Clipboard.h"
#include "platform/sdl/SdlPointerTracker.h"
#include "platform/sdl/SdlSystemIntegration.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/RequireDisplay.h"
#include "tests/support/core/ScopedEnvironment.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kx::core;
using kx::platform::CSdlSystemIntegration;

// The display's one pointer, held for the whole run of a test that moves it: the tests run side by side on one
// display, and one's moves would land in the middle of another's. The lock is on the X server's own lock file of the
// display, which lives as long as the display and is no file of ours to leave behind.
class CPointerLock {
public:
    CPointerLock() : m_file(::open(ServerLockFile().c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (m_file >= 0)
            ::flock(m_file, LOCK_EX);
    }
    ~CPointerLock()
    {
        if (m_file >= 0)
            ::close(m_file);
    }
    CPointerLock(const CPointerLock&) = delete;
    CPointerLock& operator=(const CPointerLock&) = delete;

private:
    // "/tmp/.X<n>-lock" of DISPLAY ":<n>[.<screen>]".
    static std::string ServerLockFile()
    {
        const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        const size_t colon = display.rfind(':');
        if (colon == std::string::npos)
            return {};
        return "/tmp/.X" + display.substr(colon + 1, display.find('.', colon) - colon - 1) + "-lock";
    }

    int m_file;
};

// A client whose update runs a scripted step per pass.
class ScriptedClient : public CSystemIntegration::Client {
public:
    void Update() override
    {
        ++passes;
        if (onUpdate)
            onUpdate(passes);
    }
    void Render() override { ++renders; }
    void OnWindowMessage() override
    {
        if (onMessage)
            onMessage();
    }
    std::u16string GetProductName() const override { return product; }
    std::u16string GetWindowTitle() const override { return u"kx test"; }
    bool IsRendererFullScreen() const override { return fullScreen; }
    void GetRendererMode(uint32_t& w, uint32_t& h, bool& is32) const override { w = 640, h = 480, is32 = true; }
    void RequestModeChange(bool) override { ++modeRequests; }

    std::function<void(int)> onUpdate;
    std::function<void()> onMessage;
    std::u16string product;
    bool fullScreen = false;
    int passes = 0, renders = 0, modeRequests = 0;
};

// The hidden 320 x 240 main window that the message tests send to, with its client.
void OpenHiddenWindow(CSdlSystemIntegration& platform, ScriptedClient& client)
{
    platform.SetWindowHidden(true);
    platform.SetClient(&client);
    ASSERT_TRUE(platform.CreateMainWindow(false, true, 320, 240));
}

TEST(SdlLoop, BreakNestedEndsTheInnerLoopAndStopEndsEveryLoop)
{
    KX_REQUIRE_DISPLAY();
    CSdlSystemIntegration platform(false);
    ScriptedClient client;
    platform.SetClient(&client);
    int depth = 0;
    std::vector<std::pair<int, int>> trace; // (pass, loop depth)
    client.onUpdate = [&](int pass) {
        trace.emplace_back(pass, depth);
        if (pass == 2 || pass == 6) {
            ++depth;
            platform.RunNested();
            --depth;
            trace.emplace_back(-pass, depth); // back in the outer loop
        } else if (pass == 4) {
            platform.BreakNested();
        } else if (pass == 8) {
            platform.Stop();
        }
        ASSERT_LT(pass, 50) << "the loops did not end";
    };
    platform.Run();
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {-2, 0},
                                                       {5, 0}, {6, 0}, {7, 1}, {8, 1}, {-6, 0}};
    EXPECT_EQ(trace, expected);
    // Stop stays set: a later loop ends at once.
    platform.RunNested();
    EXPECT_EQ(client.passes, 8);
    EXPECT_EQ(client.renders, 8); // each update is followed by its render, also the one that stopped
}

TEST(SdlLoop, NestedMessagesKeepTheirOwnRecords)
{
    KX_REQUIRE_DISPLAY();
    CSdlSystemIntegration platform(false);
    ScriptedClient client;
    ASSERT_NO_FATAL_FAILURE(OpenHiddenWindow(platform, client));
    std::vector<uint32_t> seen;
    client.onMessage = [&] {
        WindowMessage& current = platform.GetCurrentMessage();
        seen.push_back(current.message);
        if (current.message == MsgKeyDown) {
            WindowMessage inner;
            inner.window = platform.GetNativeWindow();
            inner.message = MsgChar;
            inner.wParam = 'a';
            platform.SendMessage(inner);
            EXPECT_EQ(platform.GetCurrentMessage().message, MsgKeyDown);
            EXPECT_EQ(platform.GetCurrentMessage().wParam, 65u);
            current.result = 7;
        }
        EXPECT_EQ(&current, &platform.GetCurrentMessage());
    };
    WindowMessage outer;
    outer.window = platform.GetNativeWindow();
    outer.message = MsgKeyDown;
    outer.wParam = 65;
    EXPECT_EQ(platform.SendMessage(outer), 7);
    EXPECT_EQ(seen, (std::vector<uint32_t>{MsgKeyDown, MsgChar}));
    EXPECT_EQ(platform.GetMessageDepth(), 0u);
}

TEST(SdlLoop, WindowProcedureAnswersTheWindowOwnMessages)
{
    KX_REQUIRE_DISPLAY();
    CSdlSystemIntegration platform(false);
    ScriptedClient client;
    ASSERT_NO_FATAL_FAILURE(OpenHiddenWindow(platform, client));
    int handled = 0;
    client.onMessage = [&] { ++handled; };
    const auto send = [&](uint32_t number, uint64_t wParam, int64_t lParam) {
        WindowMessage m;
        m.window = platform.GetNativeWindow();
        m.message = number;
        m.wParam = wParam;
        m.lParam = lParam;
        return platform.SendMessage(m);
    };
    // A display change to the mode in use does nothing; another mode asks for a mode change.
    EXPECT_EQ(send(MsgDisplayChange, 32, MakeLParam(640, 480)), 1);
    EXPECT_EQ(client.modeRequests, 0);
    EXPECT_EQ(send(MsgDisplayChange, 16, MakeLParam(640, 480)), 1);
    EXPECT_EQ(client.modeRequests, 1);
    // The Alt key alone never opens the window menu.
    EXPECT_EQ(send(MsgSysCommand, SysCommandKeyMenu, 0), 0);
    EXPECT_EQ(handled, 0);
    // Paint renders; a message for no window gets only the default processing.
    send(MsgPaint, 0, 0);
    EXPECT_EQ(client.renders, 1);
    WindowMessage stray;
    stray.message = MsgKeyDown;
    platform.SendMessage(stray);
    EXPECT_EQ(handled, 0);
    send(MsgKeyDown, 65, 0);
    EXPECT_EQ(handled, 1);
}

// Shift pressed and released around a key and a move, all queued before the first is handled (as a fast typist's
// keys reach a busy frame): each message sees the modifiers of its own moment, not those of the end of the queue.
TEST(SdlLoop, MessagesCarryTheModifiersOfTheirOwnMoment)
{
    KX_REQUIRE_DISPLAY();
    CSdlSystemIntegration platform(false);
    ScriptedClient client;
    ASSERT_NO_FATAL_FAILURE(OpenHiddenWindow(platform, client));
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(platform.GetNativeWindow()));
    const auto key = [&](uint32_t type, SDL_Keycode sym, SDL_Scancode code, uint16_t mod) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    key(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, KMOD_LSHIFT);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = id;
    move.motion.x = 10;
    move.motion.y = 20;
    ASSERT_EQ(SDL_PushEvent(&move), 1);
    key(SDL_KEYUP, SDLK_b, SDL_SCANCODE_B, KMOD_LSHIFT);
    key(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_NONE);
    key(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_NONE);

    std::vector<std::string> seen;
    client.onMessage = [&] {
        const WindowMessage& m = platform.GetCurrentMessage();
        const bool shift = platform.GetKeyboardModifiers() & ModifierShift;
        if (m.message == MsgKeyDown && (m.wParam == 'B' || m.wParam == 'C'))
            seen.push_back(std::string(1, char(m.wParam)) + (shift ? " shift" : ""));
        else if (m.message == MsgMouseMove)
            seen.push_back(std::string("move") + ((m.wParam & MouseKeyShift) ? " shift" : ""));
    };
    client.onUpdate = [&](int) { platform.Stop(); };
    platform.Run();
    EXPECT_EQ(seen, (std::vector<std::string>{"B shift", "move shift", "C"}));
}

TEST(SdlWindow, OpensWithTheTitleAndConvertsCoordinates)
{
    KX_REQUIRE_DISPLAY();
    CSdlSystemIntegration platform(false);
    ScriptedClient client;
    platform.SetClient(&client);
    ASSERT_TRUE(platform.Init());
    ASSERT_TRUE(platform.CreateMainWindow(false, true, 640, 480));
    auto* window = static_cast<SDL_Window*>(platform.GetNativeWindow());
    EXPECT_STREQ(SDL_GetWindowTitle(window), "kx test");
    kx::misc::Rect<int> client_rect;
    platform.GetClientRect(client_rect);
    EXPECT_EQ(client_rect.Width, 640);
    EXPECT_EQ(client_rect.Height, 480);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    kx::misc::Vector<int> p{10, 20};
    platform.ClientToScreen(p);
    platform.ScreenToClient(p);
    EXPECT_EQ(p.X, 10);
    EXPECT_EQ(p.Y, 20);
    float dx = 0, dy = 0;
    platform.GetScreenDpi(dx, dy);
    EXPECT_GT(dx, 0.0f);
    EXPECT_GT(dy, 0.0f);
    platform.Release();
    EXPECT_EQ(platform.GetNativeWindow(), nullptr);
}

// Without a sound card ALSA complains at every device probe: into the log, each line once, never the terminal.
TEST(AudioSystemMessages, AlsaErrorsGoToTheLogOnceAndNotToStandardError)
{
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa)
        GTEST_SKIP() << "no ALSA library here";
    using PcmOpen = int (*)(void**, const char*, int, int);
    auto open = reinterpret_cast<PcmOpen>(::dlsym(alsa, "snd_pcm_open"));
    ASSERT_TRUE(open);
    kx::test::CLogCapture log;
    kx::platform::RouteAudioSystemMessagesToLog();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        void* pcm = nullptr;
        EXPECT_LT(open(&pcm, "kx_no_such_device", 0, 0), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log.Count("Unknown PCM kx_no_such_device"), 1);
    ::dlclose(alsa);
}

// The game's threads (sound, video, the rasteriser's) may run on every processor the process was given.
TEST(SdlWindow, ThePlatformAndTheThreadsStartedAfterItKeepTheWholeProcessorMask)
{
    KX_REQUIRE_DISPLAY();
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 2)
        GTEST_SKIP() << "one processor only: nothing to narrow";
    CSdlSystemIntegration platform(false);
    ScriptedClient client;
    platform.SetClient(&client);
    ASSERT_TRUE(platform.Init());
    ASSERT_TRUE(platform.CreateMainWindow(false, true, 320, 240));
    cpu_set_t mainThread, laterThread;
    ASSERT_EQ(sched_getaffinity(0, sizeof mainThread, &mainThread), 0);
    std::thread([&] { sched_getaffinity(0, sizeof laterThread, &laterThread); }).join();
    EXPECT_TRUE(CPU_EQUAL(&mainThread, &before)) << CPU_COUNT(&mainThread) << " of " << CPU_COUNT(&before);
    EXPECT_TRUE(CPU_EQUAL(&laterThread, &before)) << CPU_COUNT(&laterThread) << " of " << CPU_COUNT(&before);
    platform.Release();
}

// The pointer as the platform gives it (and the moves it tells the window) is where the X server has it after a warp
// by another program (which the device never made) and after the game's own warp. (The window moving under it is
// the pointer game test's: without a window manager, SDL's full screen does not move the window.)
TEST(SdlWindow, ThePointerIsWhereItIsAfterWarps)
{
    KX_REQUIRE_DISPLAY();
    const CPointerLock pointer;
    CSdlSystemIntegration platform(false);
    ScriptedClient client;
    platform.SetClient(&client);
    ASSERT_TRUE(platform.CreateMainWindow(false, true, 320, 240));
    // Another program's connection to the display, through Xlib's entry points (its header's names would clash
    // with ours).
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW);
    ASSERT_TRUE(xlib);
    const auto open = reinterpret_cast<void* (*)(const char*)>(::dlsym(xlib, "XOpenDisplay"));
    const auto root = reinterpret_cast<unsigned long (*)(void*)>(::dlsym(xlib, "XDefaultRootWindow"));
    const auto warp =
        reinterpret_cast<int (*)(void*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int)>(
            ::dlsym(xlib, "XWarpPointer"));
    using Query = int (*)(void*, unsigned long, unsigned long*, unsigned long*, int*, int*, int*, int*, unsigned*);
    const auto query = reinterpret_cast<Query>(::dlsym(xlib, "XQueryPointer"));
    const auto sync = reinterpret_cast<int (*)(void*, int)>(::dlsym(xlib, "XSync"));
    const auto close = reinterpret_cast<int (*)(void*)>(::dlsym(xlib, "XCloseDisplay"));
    ASSERT_TRUE(open && root && warp && query && sync && close);
    void* other = open(nullptr);
    ASSERT_NE(other, nullptr);
    const auto onScreen = [&] {
        kx::misc::Vector<int> p;
        platform.GetCursorPos(p);
        return std::pair(p.X, p.Y);
    };
    const auto inWindow = [&] {
        kx::misc::Vector<int> p;
        platform.GetCursorPos(p);
        platform.ScreenToClient(p);
        return std::pair(p.X, p.Y);
    };
    const auto server = [&] {
        unsigned long r = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        query(other, root(other), &r, &child, &x, &y, &wx, &wy, &mask);
        return std::pair(x, y);
    };
    // The last move told to the window, in client coordinates.
    std::pair<int, int> told{-1, -1};
    client.onMessage = [&] {
        const WindowMessage& m = platform.GetCurrentMessage();
        if (m.message == MsgMouseMove)
            told = {int(int16_t(m.lParam & 0xFFFF)), int(int16_t((m.lParam >> 16) & 0xFFFF))};
    };
    // The window hears of moves over it only: where the pointer is outside (another test's window may have left it
    // anywhere), nothing is told.
    const auto toldWhereItIs = [&] {
        const auto [x, y] = inWindow();
        return told == std::pair(x, y) || x < 0 || y < 0 || x >= 320 || y >= 240;
    };
    // Runs the loop until the pointer is where the server has it and the window was told of it there (ten seconds
    // at most: a loaded X server is slow).
    const auto runUntilSettled = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        client.onUpdate = [&](int) {
            if ((onScreen() == server() && toldWhereItIs()) || std::chrono::steady_clock::now() > deadline)
                platform.BreakNested();
            SDL_Delay(5);
        };
        platform.RunNested();
        EXPECT_EQ(onScreen(), server());
        EXPECT_TRUE(toldWhereItIs()) << "told " << told.first << "," << told.second;
    };
    runUntilSettled();
    kx::misc::Vector<int> corner;
    platform.ClientToScreen(corner);

    // The display is shared with the other tests' windows, whose clicks move the same pointer: a warp is made again
    // (a few times at most) when another test moved the pointer before it was looked at.
    for (int attempt = 0; attempt < 5; ++attempt) {
        warp(other, 0, root(other), 0, 0, 0, 0, corner.X + 50, corner.Y + 60);
        sync(other, 0);
        runUntilSettled();
        if (inWindow() == std::pair(50, 60))
            break;
    }
    EXPECT_EQ(inWindow(), std::pair(50, 60));

    kx::misc::Vector<int> screen{100, 70};
    platform.ClientToScreen(screen);
    bool atOnce = false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        platform.SetCursorPos(screen);
        atOnce = inWindow() == std::pair(100, 70);
        runUntilSettled();
        if (atOnce && inWindow() == std::pair(100, 70))
            break;
    }
    EXPECT_TRUE(atOnce) << "at once after the game's own warp";
    EXPECT_EQ(inWindow(), std::pair(100, 70));
    close(other);
    ::dlclose(xlib);
    platform.Release();
}

// Two quick left clicks are one double click only when the second lands within a pixel or two of the first: a miss
// and a find a few pixels away in a scene stay two clicks. The clicks come from another program through the X
// server's test extension, as a player's reach the game, and are all sent before the loop reads any of them (so
// they are as quick as clicks can be however slow the machine).
TEST(SdlWindow, QuickClicksMakeADoubleClickOnlyOnNearlyTheSamePoint)
{
    KX_REQUIRE_DISPLAY();
    const CPointerLock pointer;
    using Library = std::unique_ptr<void, int (*)(void*)>;
    const Library xlib(::dlopen("libX11.so.6", RTLD_NOW), ::dlclose);
    const Library xtst(::dlopen("libXtst.so.6", RTLD_NOW), ::dlclose);
    if (!xlib || !xtst)
        GTEST_SKIP() << "needs libX11 and libXtst (package libxtst6) to click as another program";
    const auto open = reinterpret_cast<void* (*)(const char*)>(::dlsym(xlib.get(), "XOpenDisplay"));
    const auto sync = reinterpret_cast<int (*)(void*, int)>(::dlsym(xlib.get(), "XSync"));
    const auto close = reinterpret_cast<int (*)(void*)>(::dlsym(xlib.get(), "XCloseDisplay"));
    const auto hasTest =
        reinterpret_cast<int (*)(void*, int*, int*, int*, int*)>(::dlsym(xtst.get(), "XTestQueryExtension"));
    const auto motion =
        reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(::dlsym(xtst.get(), "XTestFakeMotionEvent"));
    const auto button =
        reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(::dlsym(xtst.get(), "XTestFakeButtonEvent"));
    ASSERT_TRUE(open && sync && close && hasTest && motion && button);
    const Library other(open(nullptr), close);
    ASSERT_TRUE(other) << "the display refused another connection";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!hasTest(other.get(), &event, &error, &major, &minor))
        GTEST_SKIP() << "the X server has no XTEST extension";

    CSdlSystemIntegration platform(false);
    ScriptedClient client;
    platform.SetClient(&client);
    ASSERT_TRUE(platform.CreateMainWindow(false, true, 320, 240));
    auto* window = static_cast<SDL_Window*>(platform.GetNativeWindow());
    SDL_RaiseWindow(window);
    std::vector<std::string> told;
    client.onMessage = [&] {
        const WindowMessage& m = platform.GetCurrentMessage();
        const std::string at = std::to_string(SignedLow(m.lParam)) + "," + std::to_string(SignedHigh(m.lParam));
        if (m.message == MsgLButtonDown)
            told.push_back("down " + at);
        else if (m.message == MsgLButtonDblClk)
            told.push_back("double " + at);
        else if (m.message == MsgMouseMove)
            told.push_back("move " + at);
    };
    const auto wasTold = [&](const std::string& message) {
        return std::find(told.begin(), told.end(), message) != told.end();
    };
    // Runs the loop until done(), for a while at most (a loaded X server is slow).
    const auto runUntil = [&](const std::function<bool()>& done, std::chrono::seconds most) {
        const auto deadline = std::chrono::steady_clock::now() + most;
        client.onUpdate = [&](int) {
            if (done() || std::chrono::steady_clock::now() > deadline)
                platform.BreakNested();
            SDL_Delay(5);
        };
        platform.RunNested();
    };
    const auto moveTo = [&](int x, int y) {
        kx::misc::Vector<int> screen{x, y};
        platform.ClientToScreen(screen);
        motion(other.get(), -1, screen.X, screen.Y, 0);
    };
    // The pointer in the window and the window focused first. SDL drops a press that comes a few milliseconds after
    // the window took the focus (as the click that only brought it forward), so the clicks wait a tenth of a second
    // past the moment the focus was seen.
    moveTo(20, 20);
    sync(other.get(), 0);
    uint32_t focused = 0;
    runUntil(
        [&] {
            if (!focused && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS))
                focused = std::max(SDL_GetTicks(), 1u);
            return wasTold("move 20,20") && focused && SDL_GetTicks() - focused > 100;
        },
        std::chrono::seconds(20));
    ASSERT_TRUE(wasTold("move 20,20") && focused) << "the window never had the pointer and the focus";

    // Each pair is sent again when a click of it went elsewhere (the tests run side by side on one display, and
    // another's window may cover this one for a moment), each time in another row: far enough from the pair before
    // that it cannot continue it.
    struct Case {
        int x, apart;
        bool twice; // a double click
    };
    const Case cases[] = {{60, 10, false}, {200, 1, true}};
    for (const Case& c : cases) {
        std::vector<std::string> presses, expected;
        for (int y = 40; y < 240; y += 60) {
            const auto at = [&](int x) { return std::to_string(x) + "," + std::to_string(y); };
            expected = {"down " + at(c.x), (c.twice ? "double " : "down ") + at(c.x + c.apart)};
            told.clear();
            for (int x : {c.x, c.x + c.apart}) {
                moveTo(x, y);
                button(other.get(), 1, 1, 0);
                button(other.get(), 1, 0, 0);
            }
            sync(other.get(), 0);
            runUntil(
                [&] {
                    presses.clear();
                    std::copy_if(told.begin(), told.end(), std::back_inserter(presses),
                                 [](const std::string& m) { return m.rfind("move", 0) != 0; });
                    return presses.size() >= expected.size();
                },
                std::chrono::seconds(10));
            // Both clicks reached the window where they were made: the pair counts as it came.
            const auto where = [](const std::string& m) { return m.substr(m.find(' ')); };
            if (presses.size() == 2 && where(presses[0]) == where(expected[0]) &&
                where(presses[1]) == where(expected[1]))
                break;
        }
        EXPECT_EQ(presses, expected) << "clicks " << c.apart << " pixels apart";
    }
    platform.Release();
}

TEST(SdlWindow, ResizedWindowKeepsItsPlaceAndOneFromFullScreenIsCentred)
{
    KX_REQUIRE_DISPLAY();
    CSdlSystemIntegration platform(false);
    ScriptedClient client;
    platform.SetClient(&client);
    ASSERT_TRUE(platform.CreateMainWindow(false, true, 640, 480));
    auto* window = static_cast<SDL_Window*>(platform.GetNativeWindow());
    kx::misc::Rect<int> work;
    platform.GetWorkArea(work);
    const auto position = [&] {
        SDL_PumpEvents();
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        return std::pair(x, y);
    };
    const auto size = [&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return std::pair(w, h);
    };
    const auto centred = [&](int w, int h) {
        return std::pair(work.X + work.Width / 2 - w / 2, work.Y + work.Height / 2 - h / 2);
    };
    EXPECT_EQ(position(), centred(640, 480));
    SDL_SetWindowPosition(window, 10, 20);
    ASSERT_TRUE(platform.CreateMainWindow(false, true, 800, 600));
    EXPECT_EQ(size(), std::pair(800, 600));
    EXPECT_EQ(position(), std::pair(10, 20));
    ASSERT_TRUE(platform.CreateMainWindow(true, true, 1280, 1024));
    EXPECT_EQ(position(), std::pair(0, 0));
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS, 0u);
    client.fullScreen = true; // the renderer is still in full screen while the window is set up
    ASSERT_TRUE(platform.CreateMainWindow(false, true, 640, 480));
    EXPECT_EQ(position(), centred(640, 480));
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS, 0u);
}

TEST(SdlSingleInstance, AnEmptyProductNameLetsEveryCopyRun)
{
    CSdlSystemIntegration first(false), second(false), third(false);
    ScriptedClient unnamed, named;
    named.product = u"ShellTestProduct";
    first.SetClient(&unnamed);
    second.SetClient(&unnamed);
    EXPECT_TRUE(first.CheckSingleInstance());
    EXPECT_TRUE(second.CheckSingleInstance());
    EXPECT_EQ(first.GetNotifyMessage(), 0u);
    first.SetClient(&named);
    third.SetClient(&named);
    EXPECT_TRUE(first.CheckSingleInstance());
    EXPECT_NE(first.GetNotifyMessage(), 0u);
    EXPECT_FALSE(third.CheckSingleInstance());
}

// SDL would fall back to its offscreen driver: a game without a window that anyone could see or close. A run that
// shows nothing (the game's images written) takes it. What went wrong, one fault a line.
std::string DisplayFaults()
{
    // The platform layer never stops SDL's video: a process where an earlier case has it up cannot try this.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return "SDL video is up already in this process\n";
    using Display = CSdlSystemIntegration::Display;
    struct Case {
        const char* display;
        const char* driver;
        Display need;
        const char* failure; // null: video starts
    };
    const Case cases[] = {
        {":4711", nullptr, Display::Required, "no display server answers at \":4711\" (DISPLAY)"},
        {nullptr, nullptr, Display::Required,
         "there is no display to open its window on: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {":4711", nullptr, Display::Optional, nullptr},
        {nullptr, nullptr, Display::Optional, nullptr},
        {":4711", "offscreen", Display::Required, nullptr},
    };
    std::string faults;
    for (const Case& c : cases) {
        kx::test::CLogCapture log;
        kx::test::CScopedEnvironment environment;
        environment.Set("DISPLAY", c.display);
        environment.Set("WAYLAND_DISPLAY", nullptr);
        environment.Set("SDL_VIDEODRIVER", c.driver);
        const std::string name = std::string(c.display ? c.display : "no display") + ", " +
                                 (c.driver ? c.driver : "no driver") +
                                 (c.need == Display::Optional ? ", optional" : ", required") + ": ";
        {
            CSdlSystemIntegration platform(false, c.need);
            if (platform.Init() != (c.failure == nullptr))
                faults += name + (c.failure ? "started\n" : "did not start\n");
            if (platform.GetFailureText() != (c.failure ? c.failure : ""))
                faults += name + "said \"" + platform.GetFailureText() + "\"\n";
            if (c.failure && !log.Contains(std::string("SDL video could not start: ") + c.failure))
                faults += name + "not in the log: " + log.Text() + "\n";
            const char* driver = SDL_GetCurrentVideoDriver();
            if (!c.failure && c.driver && (!driver || std::string(driver) != c.driver))
                faults += name + "the driver is " + (driver ? driver : "none") + "\n";
        }
        // No window was made, so no GL driver was loaded: video can go, and the next case starts it again.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return faults;
}

// Run in a process of its own, started afresh (a death test's child, which runs this case alone): in a process that
// runs several cases, as each sanitized shard does, an earlier one has SDL's video up, and the case could not run.
TEST(SdlVideoDeathTest, ADisplayThatCannotBeUsedFailsTheStartWithItsReasonUnlessNoneIsNeeded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string faults = DisplayFaults();
            std::fputs(faults.c_str(), stderr);
            std::exit(faults.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SdlClipboard, RoundTripsNonAsciiTextAndStopsAtAZeroCharacter)
{
    KX_REQUIRE_DISPLAY();
    CSdlSystemIntegration platform(false);
    ASSERT_TRUE(platform.IsVideoReady());
    const std::u16string text = u"Grüße, мир, 世界 \U0001F3B2";
    ASSERT_TRUE(kx::misc::WriteWindowsClipboardAsText(text));
    std::u16string back = u"old";
    ASSERT_TRUE(kx::misc::ReadWindowsClipboardAsText(back));
    EXPECT_EQ(back, text);
    ASSERT_TRUE(kx::misc::WriteWindowsClipboardAsText(std::u16string(u"before\0after", 12)));
    ASSERT_TRUE(kx::misc::ReadWindowsClipboardAsText(back));
    EXPECT_EQ(back, u"before");
}

// The framework application on the real window and renderer: a design area of 800 x 450 in the 1024 x 768
// window leaves bars of 96.5 pixels at the top and the bottom.
class WhiteDesignApp : public CApplication {
public:
    using CApplication::CApplication;
    void Draw() override
    {
        uint32_t w = 0, h = 0;
        GetRenderer().GetSourceResolution(w, h);
        // Larger than the design area on purpose: whatever spills over must be covered by the bars.
        GetRenderer().FillRect({-50, -50, static_cast<float>(w) + 100, static_cast<float>(h) + 100}, 0xFFFFFFFFu);
    }
};

// Keeps the finished frame before it is presented.
class CapturingRenderer : public game::CRendererAdapter {
public:
    bool EndScene() override
    {
        Renderer().FlushBatch();
        Renderer().GrabBackBuffer(frame, width, height, kx::misc::Rect<int>(0, 0, 0, 0));
        return CRendererAdapter::EndScene();
    }
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
};

TEST(SdlRenderer, LetterboxBarsAreDrawnBlack)
{
    KX_REQUIRE_DISPLAY();
    auto renderer = std::make_unique<CapturingRenderer>();
    auto* capture = renderer.get();
    WhiteDesignApp app(std::move(renderer), nullptr);
    CSdlSystemIntegration platform(false);
    app.SetSystemIntegration(&platform);
    ASSERT_TRUE(app.Init());
    app.GetRenderer().SetSourceResolution(800, 450);
    ASSERT_TRUE(app.ChangeScreenMode(false, true, 1024, 768));
    app.Render();
    ASSERT_EQ(capture->width, 1024);
    ASSERT_EQ(capture->height, 768);
    const auto at = [&](int x, int y) { return capture->frame[static_cast<size_t>(y) * 1024 + x] & 0xFFFFFF; };
    for (int x : {0, 512, 1023}) {
        for (int y : {0, 95, 673, 767})
            EXPECT_EQ(at(x, y), 0x000000u) << x << "," << y;
        for (int y : {98, 384, 670})
            EXPECT_EQ(at(x, y), 0xFFFFFFu) << x << "," << y;
    }
    app.DoShutdown();
}

// A window of its own under the display's one pointer, held for the test.
class SdlPointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        KX_REQUIRE_DISPLAY();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        video = true;
        window = SDL_CreateWindow("pointer", 40, 40, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        if (window)
            SDL_DestroyWindow(window);
        if (video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The pointer on the screen, and as the tracker reads it from the X server in its window.
    static std::pair<int, int> Global()
    {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        return std::pair(x, y);
    }
    static std::pair<int, int> InWindow(const kx::platform::CSdlPointerTracker& tracker)
    {
        kx::misc::Vector<int> p{-1, -1};
        tracker.Read(p);
        return std::pair(p.X, p.Y);
    }

    const CPointerLock lock;
    bool video = false;
    SDL_Window* window = nullptr;
};

// While the pointer is held still (a full-screen window giving way), a step that moved the pointer is undone only
// when it put the pointer on SDL's idea of its place from before the step, where SDL's own move lands it (on the
// screen's edge when the window went where that place lies beyond it); a player's move read in that very step
// stays, though SDL's idea follows it.
TEST_F(SdlPointer, HeldStillUndoesSdlsOwnMoveAndKeepsThePlayers)
{
    kx::platform::CSdlPointerTracker tracker([](const SDL_Event&) {});
    tracker.SetWindow(window);
    int left = 0, top = 0;
    const auto server = [&] { return InWindow(tracker); };
    const auto sdl = [] {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        return std::pair(x, y);
    };
    // Reads SDL's events until its idea of the pointer is the place wanted (ten seconds at most: a loaded X server is
    // slow).
    const auto pumpUntilSdlSees = [&](std::pair<int, int> wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sdl() != wanted && std::chrono::steady_clock::now() < deadline) {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
        return sdl() == wanted;
    };
    // The window placed and SDL knowing the pointer at (50, 60) in it; the display is shared with other tests'
    // windows, so the window is raised and the warp made again a few times at most.
    bool ready = false;
    for (int attempt = 0; attempt < 5 && !ready; ++attempt) {
        SDL_RaiseWindow(window);
        SDL_GetWindowPosition(window, &left, &top);
        SDL_WarpMouseInWindow(window, 50, 60);
        ready = pumpUntilSdlSees({50, 60}) && server() == std::pair(50, 60);
    }
    ASSERT_TRUE(ready) << "SDL has the pointer at " << sdl().first << "," << sdl().second;

    // The player's move, read in the step: it stays.
    tracker.KeepStill([&] {
        SDL_WarpMouseGlobal(left + 120, top + 90);
        EXPECT_TRUE(pumpUntilSdlSees({120, 90}));
    });
    EXPECT_EQ(server(), std::pair(120, 90)) << "the player's move was undone";

    // The pointer elsewhere than SDL knows (a move it has not read), and a step that puts it on SDL's idea: undone.
    SDL_WarpMouseGlobal(left + 200, top + 150);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server() != std::pair(200, 150) && std::chrono::steady_clock::now() < deadline)
        SDL_Delay(5);
    ASSERT_EQ(sdl(), std::pair(120, 90));
    tracker.KeepStill([&] { SDL_WarpMouseGlobal(left + 120, top + 90); });
    EXPECT_EQ(server(), std::pair(200, 150)) << "SDL's own move stayed";

    // The step takes the window where SDL's idea of the place in it lies beyond the screen's lower right corner (a
    // full-screen window back at its windowed place), and SDL's move there leaves the pointer in the corner: undone.
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
    tracker.KeepStill([&] {
        SDL_SetWindowPosition(window, screen.x + screen.w - 60, screen.y + screen.h - 40);
        SDL_WarpMouseInWindow(window, 120, 90);
        EXPECT_EQ(Global(), std::pair(screen.x + screen.w - 1, screen.y + screen.h - 1)) << "not the fault's fixture";
    });
    EXPECT_EQ(Global(), std::pair(left + 200, top + 150)) << "SDL's own move to the screen's edge stayed";
}

// After the game places the pointer, SDL's stale motion to its old place in the window (made as the window changed
// mode) is dropped until the placed one arrives; any other motion is the player's and is kept, however soon it
// comes: SDL tells no motion of a placement on the place it already knew, and the player's next move is all there is.
TEST_F(SdlPointer, APlacementDropsOnlySdlsStaleMotionNeverThePlayers)
{
    using Point = std::pair<int, int>;
    const Point stale{50, 60}, placed{150, 100}, player{211, 137};
    struct Case {
        const char* what;
        std::vector<Point> motions;
        std::vector<bool> kept;
        Point at;
    };
    const Case cases[] = {
        {"the stale motion, the placed one, the player's", {stale, placed, player}, {false, true, true}, player},
        {"the player's alone", {player}, {true}, player},
        {"the stale motion, then the player's", {stale, player}, {false, true}, player},
        {"the placed one, then the player's back at the old place", {placed, stale}, {true, true}, stale},
    };
    for (const Case& c : cases) {
        kx::platform::CSdlPointerTracker tracker([](const SDL_Event&) {});
        tracker.SetWindow(window);
        const auto motion = [&](Point at) {
            SDL_Event event{};
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = SDL_GetWindowID(window);
            event.motion.x = at.first;
            event.motion.y = at.second;
            return tracker.Track(event);
        };
        // SDL's last motion before the switch, as the window read it.
        ASSERT_TRUE(motion(stale));
        const uint32_t placedAt = SDL_GetTicks();
        tracker.PlaceInWindow({placed.first, placed.second});
        for (size_t i = 0; i < c.motions.size(); ++i) {
            const bool kept = motion(c.motions[i]);
            // A stale motion is dropped only while the placed one is awaited: a loaded machine may take longer.
            if (!c.kept[i] && SDL_GetTicks() - placedAt >= 200)
                continue;
            EXPECT_EQ(kept, c.kept[i]) << c.what << ", motion " << i;
        }
        kx::misc::Vector<int> now;
        ASSERT_TRUE(tracker.Get(now)) << c.what;
        EXPECT_EQ(std::pair(now.X, now.Y), c.at) << c.what;
    }
}

// A placement is held against the window manager's late moves of the window, which leave the pointer still on the
// screen: it goes back on its place in the window. A move of the player's meanwhile, not yet read, ends the hold.
TEST_F(SdlPointer, APlacementIsHeldAgainstTheWindowManagerNotThePlayer)
{
    kx::platform::CSdlPointerTracker tracker([](const SDL_Event&) {});
    tracker.SetWindow(window);
    const auto windowMoved = [&](int x, int y) {
        SDL_SetWindowPosition(window, x, y);
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = SDL_WINDOWEVENT_MOVED;
        tracker.NoteRecheck(event);
    };
    // The window manager moves the window: the pointer back on its place.
    tracker.PlaceInWindow({150, 100});
    ASSERT_EQ(InWindow(tracker), std::pair(150, 100));
    windowMoved(90, 70);
    EXPECT_EQ(InWindow(tracker), std::pair(150, 100)) << "the placement was not held";

    // The player's move, then the manager's: the pointer stays where the player put it.
    tracker.PlaceInWindow({150, 100});
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    SDL_WarpMouseGlobal(left + 211, top + 137);
    windowMoved(40, 40);
    EXPECT_EQ(Global(), std::pair(left + 211, top + 137)) << "the player's move was undone";
}

} // namespace
