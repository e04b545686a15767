#include "core/StopWatchdog.h"

#include "core/StopRequest.h"
#include "core/WriteUnderWay.h"
#include "core/commands/CommandGroups.h"
#include "core/diag/Logger.h"
#include "core/files/SafeFileWriter.h"
#include "core/time/ThreadWaits.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <poll.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kx::core {

namespace {

// Posted at the first request and at each one that insists.
sem_t g_wake;
std::atomic<bool> g_enforced{false};
std::atomic<int> g_insistingSignal{0};
// How long after the first request the insisting one came, in nanoseconds: said in the last line.
std::atomic<long long> g_insistingAfter{0};
std::atomic<bool> g_closeEnded{false};
int g_graceMilliseconds = kStopGraceMilliseconds;
int g_clockLimitMilliseconds = kStopClockLimitMilliseconds;
// The closing thread's.
CThreadWaits g_closingThreadWaits;

// What made a request, for the last line: "SIGTERM", the game's own exit, or the window's close for a request
// without a signal.
void NameCause(int signal, char (&out)[32])
{
    const char* name = signal ? ::sigabbrev_np(signal) : nullptr;
    if (name)
        std::snprintf(out, sizeof out, "SIG%s", name);
    else if (signal)
        std::snprintf(out, sizeof out, "signal %d", signal);
    else if (const int status = RequestedExitStatus(); status >= 0)
        std::snprintf(out, sizeof out, "an exit with status %d", status);
    else
        std::snprintf(out, sizeof out, "the window closed");
}

[[noreturn]] void EndNow(const char* text)
{
    KillCommandGroups();
    RemoveUnfinishedTemporaries();
    char line[256];
    const int n = std::snprintf(line, sizeof line, "%s\n", text);
    // Never waited for: the main thread may be the one stuck on a full standard error (a pipe nobody reads), and a
    // write that waited there too would hold the end for good. A line shorter than PIPE_BUF goes whole into a pipe
    // that has room; without room it is dropped (the log has it). The descriptor's own flags are not changed: it may
    // be shared with the shell that started the game.
    pollfd out{STDERR_FILENO, POLLOUT, 0};
    if (n > 0 && ::poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) &&
        ::write(STDERR_FILENO, line, std::min(size_t(n), sizeof line - 1)) < 0) {
        // Nothing more to do about it: the process ends either way.
    }
    diag::CLogger::Instance().WriteLastWords("app", diag::LogError, text);
    // Straight to the kernel: a sanitizer's hook on _exit scans the whole heap for leaks first (seconds on a loaded
    // machine), and at a forced end everything is still held anyway.
    ::syscall(SYS_exit_group, kForcedStopStatus);
    ::_exit(kForcedStopStatus);
}

timespec MonotonicAt(long long nanoseconds)
{
    return timespec{time_t(nanoseconds / 1000000000LL), long(nanoseconds % 1000000000LL)};
}

// What the closing thread waited for at the time of a reading: a processor, and the disk.
struct Waits {
    long long processor = -1;
    long long kernelDisk = 0;
    long long writing = 0;
};
Waits ReadWaits()
{
    return Waits{g_closingThreadWaits.ForProcessor(), g_closingThreadWaits.ForDisk(), WritingNanoseconds()};
}

// The close's own time: the time since the request, but for what the closing thread waited for a processor or the
// disk. Time inside a write is counted as the disk's whatever the kernel says: a write keeps a processor too.
struct CloseTime {
    long long onClock = 0;
    long long waited = 0;
};
CloseTime MeasureClose(long long requestedAt, const Waits& atRequest)
{
    CloseTime time;
    time.onClock = MonotonicNanoseconds() - requestedAt;
    const Waits now = ReadWaits();
    long long waited = 0;
    if (atRequest.processor >= 0 && now.processor > atRequest.processor)
        waited += now.processor - atRequest.processor;
    waited += std::max(now.kernelDisk - atRequest.kernelDisk, now.writing - atRequest.writing);
    time.waited = std::clamp(waited, 0LL, time.onClock);
    return time;
}

// The last line of a close ended for its own time, or (pastClockLimit) for the limit on the clock.
void DescribeForcedEnd(const CloseTime& time, bool pastClockLimit, const char* cause, char (&text)[320])
{
    const double onClock = double(time.onClock) / 1e9;
    const double waited = double(time.waited) / 1e9;
    if (pastClockLimit) {
        std::snprintf(text, sizeof text,
                      "the game did not end within %g s of the request to end it (%s), %.1f s of them waiting for a "
                      "busy processor or the disk: it ends now without finishing its close, status %d",
                      double(g_clockLimitMilliseconds) / 1000.0, cause, waited, kForcedStopStatus);
        return;
    }
    const int n = std::snprintf(text, sizeof text,
                                "the game did not end within %g s of the request to end it (%s): it ends now without "
                                "finishing its close, status %d",
                                double(g_graceMilliseconds) / 1000.0, cause, kForcedStopStatus);
    if (time.waited >= 100000000LL && n > 0 && size_t(n) < sizeof text)
        std::snprintf(text + n, sizeof text - size_t(n),
                      " (%.1f s on the clock, %.1f s of them waiting for a busy processor or the disk)", onClock,
                      waited);
}

// False when the deadline passed first (no deadline: waits for the next post).
bool WaitForPost(const timespec* deadline)
{
    for (;;) {
        const int rc = deadline ? ::sem_clockwait(&g_wake, CLOCK_MONOTONIC, deadline) : ::sem_wait(&g_wake);
        if (rc == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void Watch()
{
    // The requests are the signal handler's to take; this thread only waits.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    while (!IsStopRequested())
        WaitForPost(nullptr);
    const long long requestedAt = MonotonicNanoseconds();
    const Waits atRequest = ReadWaits();
    const long long grace = g_graceMilliseconds * 1000000LL;
    const long long clockLimit = g_clockLimitMilliseconds * 1000000LL;
    const long long killDelay = grace / kCommandKillDivisor;
    long long deadline = requestedAt + grace;
    char text[320];
    char cause[32];
    for (;;) {
        if (const int insisting = g_insistingSignal.load()) {
            NameCause(insisting, cause);
            std::snprintf(text, sizeof text,
                          "a second request to end the game (%s): it ends now without finishing its close, status %d "
                          "(%.1f s after the first)",
                          cause, kForcedStopStatus, double(g_insistingAfter.load()) / 1e9);
            EndNow(text);
        }
        const long long nextKill = EndOverdueCommandGroups(requestedAt, killDelay);
        const bool closeEnded = g_closeEnded.load();
        const long long wake = closeEnded ? nextKill : nextKill >= 0 ? std::min(nextKill, deadline) : deadline;
        const timespec at = MonotonicAt(wake);
        if (WaitForPost(wake >= 0 ? &at : nullptr) || g_closeEnded.load() || MonotonicNanoseconds() < deadline)
            continue;
        const CloseTime time = MeasureClose(requestedAt, atRequest);
        const long long own = time.onClock - time.waited;
        if (own < grace && time.onClock < clockLimit) {
            // The close was kept waiting for a processor or the disk: it has the rest of its own time.
            deadline = requestedAt + time.onClock + std::min(grace - own, clockLimit - time.onClock);
            continue;
        }
        NameCause(StopSignal(), cause);
        DescribeForcedEnd(time, own < grace, cause, text);
        EndNow(text);
    }
}

} // namespace

bool IsStopEnforced() { return g_enforced.load(); }

void WatchdogHearsRequest(bool again, int signal, long long sinceFirst)
{
    if (!g_enforced.load())
        return;
    // A request without a signal again (a second close event of the window) is the same request, and so is one that
    // came with the first: a service manager or timeout signals the game and then its process group, microseconds
    // apart, where a player who presses Ctrl+C again has seen the first go unanswered.
    if (again && signal != 0 && signal != SIGHUP && sinceFirst >= kSameRequestMilliseconds * 1000000LL) {
        g_insistingAfter.store(sinceFirst);
        g_insistingSignal.store(signal);
    }
    if (!again || g_insistingSignal.load() != 0)
        ::sem_post(&g_wake);
}

void WakeWatchdog()
{
    if (g_enforced.load())
        ::sem_post(&g_wake);
}

int StopGraceMilliseconds() { return g_graceMilliseconds; }

void EnforceStopRequests(int graceMilliseconds, int clockLimitMilliseconds)
{
    if (g_enforced.load())
        return;
    g_graceMilliseconds = graceMilliseconds > 0 ? graceMilliseconds : 0;
    // The clock runs at least as fast as the close's own time: a shorter limit would be the grace.
    g_clockLimitMilliseconds = std::max(clockLimitMilliseconds, g_graceMilliseconds);
    // The calling thread is the one that closes the game.
    g_closingThreadWaits.WatchCallingThread();
    CountWritesOfThisThread();
    ::sem_init(&g_wake, 0, 0);
    std::thread(&Watch).detach();
    g_enforced.store(true);
    // A request that came before the watchdog was there.
    if (IsStopRequested())
        ::sem_post(&g_wake);
}

void EndOfOrderlyClose()
{
    g_closeEnded.store(true);
    WakeWatchdog();
}

} // namespace kx::core
