#include "platform/x11/X11DisplayWatch.h"

#include "core/commands/CommandGroups.h"
#include "core/diag/Logger.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace kx::platform {

namespace {

std::mutex g_mutex;
std::function<void()> g_onLost;
std::atomic<unsigned long> g_window{0};
// The thread that runs the close: the one that asked for the watch, the main thread.
std::atomic<pthread_t> g_mainThread{};
std::atomic<bool> g_haveMainThread{false};
// Why the display was lost, set by the first thread that found it so; the main thread's close says it.
std::atomic<const char*> g_lostWhy{nullptr};
XErrorHandler g_previousError = nullptr;
bool g_installed = false;
// How long a thread whose X connection is gone waits for the main thread's close before the process ends without
// it: the main thread is in a load or a long script call at worst, and a main thread that waits on the failed
// thread itself would otherwise leave the game hanging for ever.
constexpr int kMainCloseWaitSeconds = 30;
// Set as the main thread's close begins: a thread waiting for it then waits for as long as it takes.
std::atomic<bool> g_closing{false};

// Every end from here, with the close run or not (it cannot finish, or the main thread never ran it): as after a crash,
// no command the game started outlives it. Not exit: static destructors would reach the display, the audio thread and
// the GL driver.
[[noreturn]] void EndTheProcess()
{
    core::KillCommandGroups();
    ::_exit(1);
}

bool OnMainThread() { return g_haveMainThread.load() && ::pthread_equal(::pthread_self(), g_mainThread.load()); }

// Said once, by the first thread that found the display lost.
void MarkLost(const char* why)
{
    const char* none = nullptr;
    if (g_lostWhy.compare_exchange_strong(none, why))
        KX_LOG("app", diag::LogError, "The display connection was lost (%s): the game saves its data and ends.", why);
}

// On the main thread only.
[[noreturn]] void CloseAfterLoss(const char* why)
{
    // An X call made by the close itself failed: the close cannot finish, and waiting would hang the game.
    if (g_closing.exchange(true))
        EndTheProcess();
    MarkLost(why);
    std::function<void()> onLost;
    {
        std::lock_guard lock(g_mutex);
        onLost = g_onLost;
    }
    if (onLost)
        onLost();
    EndTheProcess();
}

// Another thread with its connection gone: Xlib ends the process when the handler returns, so the thread waits for
// the main thread's close, which ends the process.
[[noreturn]] void WaitForTheMainThreadsClose()
{
    for (int second = 0; second < kMainCloseWaitSeconds || g_closing.load(); ++second)
        ::sleep(1);
    KX_LOG("app", diag::LogError,
           "The main thread did not end the game within %d s of the lost display: it ends now without saving.",
           kMainCloseWaitSeconds);
    EndTheProcess();
}

int OnIOError(Display*)
{
    const char* why = "the X server closed the connection";
    if (OnMainThread())
        CloseAfterLoss(why);
    MarkLost(why);
    WaitForTheMainThreadsClose();
}

int OnError(Display* display, XErrorEvent* error)
{
    const unsigned long window = g_window.load();
    if (window != 0 && error->resourceid == window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        const char* why = "another program destroyed the game's window";
        if (OnMainThread())
            CloseAfterLoss(why);
        // The thread's call failed and it goes on; the main thread closes at its next pass.
        MarkLost(why);
        return 0;
    }
    // Every other error goes where it went before.
    return g_previousError ? g_previousError(display, error) : 0;
}

} // namespace

void WatchX11Display(void* display, unsigned long window, std::function<void()> onLost)
{
    if (!display)
        return;
    std::lock_guard lock(g_mutex);
    g_onLost = std::move(onLost);
    g_window = window;
    g_mainThread = ::pthread_self();
    g_haveMainThread = true;
    if (g_installed)
        return;
    // Process-wide handlers: installed once, after the video driver set its own, which the error handler
    // passes everything else on to.
    g_installed = true;
    XSetIOErrorHandler(&OnIOError);
    g_previousError = XSetErrorHandler(&OnError);
}

void UnwatchX11Display() { g_window = 0; }

void EndIfX11DisplayLost()
{
    if (const char* why = g_lostWhy.load(); why && OnMainThread())
        CloseAfterLoss(why);
}

} // namespace kx::platform
