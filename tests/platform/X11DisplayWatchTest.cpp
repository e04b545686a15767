// The lost display's close runs on the main thread, whichever thread's X call found the display lost: the game's
// last words touch the scripts and the game's state, which are the main thread's.

#include "platform/x11/X11DisplayWatch.h"

#include "tests/support/core/RequireDisplay.h"
#include "tests/support/core/ScratchFolder.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// Another thread's call on the destroyed window fails; the main thread, at its next pass, runs the close, which says
// which thread it runs on and ends the process.
[[noreturn]] void LoseTheWindowOnAnotherThread()
{
    // The close ends the process without exit(), which would remove the scratch folders this child made: it needs
    // none of them, so they go first.
    kx::test::CLiveScratchFolders::RemoveOwnAtExit();
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        ::_exit(3);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    XSync(display, False);
    const pthread_t mainThread = ::pthread_self();
    kx::platform::WatchX11Display(display, window, [mainThread] {
        std::fprintf(stderr, "the close runs on the %s thread\n",
                     ::pthread_equal(::pthread_self(), mainThread) ? "main" : "other");
    });
    std::thread([&] {
        XDestroyWindow(display, window);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        std::fprintf(stderr, "the other thread went on after its failed call\n");
    }).join();
    kx::platform::EndIfX11DisplayLost();
    ::_exit(0);
}

TEST(X11DisplayWatchDeathTest, TheCloseRunsOnTheMainThreadWhenAnotherThreadFindsTheWindowGone)
{
    KX_REQUIRE_DISPLAY();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoseTheWindowOnAnotherThread(), ::testing::ExitedWithCode(1),
                "the other thread went on after its failed call\n(.|\n)*the close runs on the main thread");
}

} // namespace
