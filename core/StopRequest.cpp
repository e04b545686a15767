#include "core/StopRequest.h"

#include <atomic>
#include <csignal>
#include <cstddef>

namespace kx::core {

namespace {

constexpr size_t kMaxStopActions = 8;
std::atomic<StopAction> g_actions[kMaxStopActions];
std::atomic<int> g_signal{0};
std::atomic<bool> g_requested{false};

static_assert(std::atomic<StopAction>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

void OnStopSignal(int signal) { RequestStop(signal); }

} // namespace

bool AddStopAction(StopAction action)
{
    for (std::atomic<StopAction>& slot : g_actions) {
        StopAction empty = nullptr;
        if (slot.load() == action || slot.compare_exchange_strong(empty, action))
            return true;
    }
    return false;
}

void RequestStop(int signal)
{
    int none = 0;
    if (signal != 0)
        g_signal.compare_exchange_strong(none, signal);
    g_requested.store(true);
    for (std::atomic<StopAction>& slot : g_actions)
        if (StopAction action = slot.load())
            action();
}

bool IsStopRequested() { return g_requested.load(); }

int StopSignal() { return g_signal.load(); }

void ClearStopRequest()
{
    g_requested.store(false);
    g_signal.store(0);
}

void InstallStopSignals()
{
    struct sigaction stop {};
    stop.sa_handler = &OnStopSignal;
    sigemptyset(&stop.sa_mask);
    // A system call that the signal interrupts goes on: the request is read between frames.
    stop.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &stop, nullptr);
}

} // namespace kx::core
