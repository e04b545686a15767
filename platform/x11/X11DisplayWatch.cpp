#include "platform/x11/X11DisplayWatch.h"

#include "core/diag/Logger.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <unistd.h>

namespace kx::platform {

namespace {

std::mutex g_mutex;
std::function<void()> g_onLost;
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_lost{false};
XErrorHandler g_previousError = nullptr;
bool g_installed = false;

[[noreturn]] void EndAfterLoss(const char* why)
{
    // A second thread whose X call fails meanwhile waits for the first to finish the game's last words.
    if (g_lost.exchange(true)) {
        for (;;)
            ::pause();
    }
    KX_LOG("app", diag::LogError, "The display connection was lost (%s): the game saves its data and ends.", why);
    std::function<void()> onLost;
    {
        std::lock_guard lock(g_mutex);
        onLost = g_onLost;
    }
    if (onLost)
        onLost();
    // Not exit: static destructors would reach the display, the audio thread and the GL driver.
    ::_exit(1);
}

int OnIOError(Display*) { EndAfterLoss("the X server closed the connection"); }

int OnError(Display* display, XErrorEvent* error)
{
    const unsigned long window = g_window.load();
    if (window != 0 && error->resourceid == window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable))
        EndAfterLoss("another program destroyed the game's window");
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
    if (g_installed)
        return;
    // Process-wide handlers: installed once, after the video driver set its own, which the error handler
    // passes everything else on to.
    g_installed = true;
    XSetIOErrorHandler(&OnIOError);
    g_previousError = XSetErrorHandler(&OnError);
}

void UnwatchX11Display() { g_window = 0; }

} // namespace kx::platform
