#include "core/StopRequest.h"

#include "core/StandardDescriptors.h"
#include "core/StopWatchdog.h"
#include "core/commands/CommandGroups.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kx::core {

long long MonotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

namespace {

constexpr size_t kMaxStopActions = 8;
std::atomic<StopAction> g_actions[kMaxStopActions];
std::atomic<int> g_signal{0};
std::atomic<bool> g_requested{false};
// When the first request came (monotonic nanoseconds, 0 before one): later ones close to it are the same request.
std::atomic<long long> g_firstRequestAt{0};
// The status of the first RequestExit (-1: none).
std::atomic<int> g_exitStatus{-1};

static_assert(std::atomic<StopAction>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free && std::atomic<long long>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// Readable from the first request on, for the waits on a command's pipe. Made before main, as no signal handler may
// make it, and after the standard descriptors are held: it must not take one's number.
int MakeRequestEvent()
{
    HoldStandardDescriptors();
    return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}
const int g_requestEvent = MakeRequestEvent();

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
    const long long now = MonotonicNanoseconds();
    long long never = 0;
    g_firstRequestAt.compare_exchange_strong(never, now);
    int none = 0;
    if (signal != 0)
        g_signal.compare_exchange_strong(none, signal);
    const bool again = g_requested.exchange(true);
    if (!again && g_requestEvent >= 0) {
        const uint64_t one = 1;
        if (::write(g_requestEvent, &one, sizeof one) < 0) {
            // Full only after 2^64 - 2 requests: it is readable already.
        }
    }
    AskCommandGroupsToEnd();
    for (std::atomic<StopAction>& slot : g_actions)
        if (StopAction action = slot.load())
            action();
    WatchdogHearsRequest(again, signal, now - g_firstRequestAt.load());
}

bool IsStopRequested() { return g_requested.load(); }

int StopSignal() { return g_signal.load(); }

void ClearStopRequest()
{
    g_requested.store(false);
    g_signal.store(0);
    g_firstRequestAt.store(0);
    g_exitStatus.store(-1);
    uint64_t count = 0;
    if (g_requestEvent >= 0 && ::read(g_requestEvent, &count, sizeof count) < 0) {
        // EAGAIN: there was no request to forget.
    }
}

int StopRequestDescriptor() { return g_requestEvent; }

void RequestExit(int status)
{
    int none = -1;
    g_exitStatus.compare_exchange_strong(none, status);
    RequestStop(0);
}

int RequestedExitStatus() { return g_exitStatus.load(); }

} // namespace kx::core
