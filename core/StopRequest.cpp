#include "core/StopRequest.h"

#include "core/WriteUnderWay.h"
#include "core/diag/Logger.h"
#include "core/files/SafeFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <thread>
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
// Descriptors 0, 1 and 2 are the standard streams of all that runs in the game (its scripts, their commands). One
// closed at the start (a game started with ">&-") would be the number of the first descriptor the game makes, and a
// script's write to its standard output would go into that: each closed one is held on /dev/null, before every other
// constructor of the program (the request's descriptor below is made before main, as no signal handler may make it).
// A constructor rather than a descriptor made on first use: any constructor that makes one is covered, and the signal
// handlers find the request's descriptor there from the start.
__attribute__((constructor(101))) void HoldStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", O_RDWR);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// Readable from the first request on, for the waits on a command's pipe.
const int g_requestEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

// The commands' groups (0: a free slot, -1: one being filled), each with the time it was added (monotonic nanoseconds)
// and whether the watchdog has killed it already. The group is a plain int, read and written as an atomic here: the
// kernel writes a command's process number into it as it makes the process (ReserveCommandGroup).
struct CommandSlot {
    alignas(std::atomic_ref<int>::required_alignment) int group = 0;
    std::atomic<long long> added{0};
    std::atomic<bool> killed{false};
};
constexpr size_t kMaxCommandGroups = 64;
CommandSlot g_commands[kMaxCommandGroups];

std::atomic_ref<int> Group(CommandSlot& slot) { return std::atomic_ref<int>(slot.group); }
// How long the fatal signals' handler waits for a place being filled to show its command: a thread that started one
// is inside the call that makes the process, which ends in microseconds, or crashed before it.
constexpr long long kFillWaitNanoseconds = 100000000LL;

// A stopped command hears SIGTERM once it is continued.
void AskToEnd(int group)
{
    ::kill(-group, SIGTERM);
    ::kill(-group, SIGCONT);
}

// The watchdog's side: posted at the first request and at each one that insists.
sem_t g_wake;
std::atomic<bool> g_enforced{false};
std::atomic<int> g_insistingSignal{0};
std::atomic<bool> g_closeEnded{false};
int g_graceMilliseconds = kStopGraceMilliseconds;
int g_clockLimitMilliseconds = kStopClockLimitMilliseconds;
// The closing thread's scheduler statistics (its time on a processor, then its time waiting for one, in
// nanoseconds) and its status line (whose field 42 counts its waits for the disk in clock ticks, where the kernel
// keeps delay accounting; 0 where it does not); -1 where the kernel keeps none.
int g_closingThreadStatistics = -1;
int g_closingThreadStatus = -1;

static_assert(std::atomic<StopAction>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic_ref<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<long long>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnStopSignal(int signal) { RequestStop(signal); }

// The status of the first RequestExit (-1: none).
std::atomic<int> g_exitStatus{-1};

// What made a request, for the last line: "SIGTERM", the game's own exit, or the window's close for a request
// without a signal.
void NameCause(int signal, char (&out)[32])
{
    const char* name = signal ? ::sigabbrev_np(signal) : nullptr;
    if (name)
        std::snprintf(out, sizeof out, "SIG%s", name);
    else if (signal)
        std::snprintf(out, sizeof out, "signal %d", signal);
    else if (const int status = g_exitStatus.load(); status >= 0)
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

// How long the closing thread has waited for a processor, in nanoseconds; -1 when the kernel does not tell.
long long WaitedForProcessor()
{
    char text[128];
    const ssize_t n = g_closingThreadStatistics < 0 ? -1 : ::pread(g_closingThreadStatistics, text, sizeof text - 1, 0);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    unsigned long long onProcessor = 0;
    unsigned long long waiting = 0;
    return std::sscanf(text, "%llu %llu", &onProcessor, &waiting) == 2 ? static_cast<long long>(waiting) : -1;
}

// The kernel's count of the closing thread's waits for the disk, in nanoseconds (0 without delay accounting).
long long KernelDiskWaits()
{
    char text[1024];
    const ssize_t n = g_closingThreadStatus < 0 ? -1 : ::pread(g_closingThreadStatus, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    // The thread's name (field 2) may hold spaces and parentheses: the fields are counted from its last ')'.
    const char* field = std::strrchr(text, ')');
    for (int index = 2; field && index < 42; ++index)
        field = std::strchr(field + 1, ' ');
    unsigned long long ticks = 0;
    if (!field || std::sscanf(field + 1, "%llu", &ticks) != 1)
        return 0;
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    return ticksPerSecond > 0 ? static_cast<long long>(ticks) * (1000000000LL / ticksPerSecond) : 0;
}

// What the closing thread waited for at the time of a reading: a processor, and the disk.
struct Waits {
    long long processor = -1;
    long long kernelDisk = 0;
    long long writing = 0;
};
Waits ReadWaits() { return Waits{WaitedForProcessor(), KernelDiskWaits(), WritingNanoseconds()}; }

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

// Kills the commands' groups whose SIGTERM (at the request, or when they were added after it) is killDelay old; the
// time the next one is due, or -1 when none is waiting.
long long EndOverdueCommands(long long requestedAt, long long killDelay)
{
    const long long now = MonotonicNanoseconds();
    long long next = -1;
    for (CommandSlot& slot : g_commands) {
        const int group = Group(slot).load();
        if (group <= 0 || slot.killed.load())
            continue;
        const long long due = std::max(slot.added.load(), requestedAt) + killDelay;
        if (due <= now) {
            ::kill(-group, SIGKILL);
            slot.killed.store(true);
        } else if (next < 0 || due < next) {
            next = due;
        }
    }
    return next;
}

void Watch()
{
    // The requests are the signal handler's to take; this thread only waits.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : kStopSignals)
        sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    while (!g_requested.load())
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
                          "a second request to end the game (%s): it ends now without finishing its close, status %d",
                          cause, kForcedStopStatus);
            EndNow(text);
        }
        const long long nextKill = EndOverdueCommands(requestedAt, killDelay);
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
    for (CommandSlot& slot : g_commands)
        if (const int group = Group(slot).load(); group > 0)
            AskToEnd(group);
    for (std::atomic<StopAction>& slot : g_actions)
        if (StopAction action = slot.load())
            action();
    if (!g_enforced.load())
        return;
    // A request without a signal again (a second close event of the window) is the same request, and so is one that
    // came with the first: a service manager or timeout signals the game and then its process group, microseconds
    // apart, where a player who presses Ctrl+C again has seen the first go unanswered.
    if (again && signal != 0 && signal != SIGHUP &&
        now - g_firstRequestAt.load() >= kSameRequestMilliseconds * 1000000LL)
        g_insistingSignal.store(signal);
    if (!again || g_insistingSignal.load() != 0)
        ::sem_post(&g_wake);
}

bool IsStopRequested() { return g_requested.load(); }

int* ReserveCommandGroup()
{
    for (CommandSlot& slot : g_commands) {
        // Taken as -1 while it is filled: the group shows only once its time is there.
        int empty = 0;
        if (!Group(slot).compare_exchange_strong(empty, -1))
            continue;
        slot.added.store(MonotonicNanoseconds());
        slot.killed.store(false);
        return &slot.group;
    }
    return nullptr;
}

void CommandGroupStarted(int* place)
{
    const int group = std::atomic_ref<int>(*place).load();
    // A request that came before: the group hears it now, and the watchdog counts its time from here.
    if (group > 0 && g_requested.load()) {
        AskToEnd(group);
        if (g_enforced.load())
            ::sem_post(&g_wake);
    }
}

void ReleaseCommandGroup(int* place) { std::atomic_ref<int>(*place).store(0); }

bool AddCommandGroup(int group)
{
    int* place = ReserveCommandGroup();
    if (!place)
        return false;
    std::atomic_ref<int>(*place).store(group);
    CommandGroupStarted(place);
    return true;
}

void RemoveCommandGroup(int group)
{
    for (CommandSlot& slot : g_commands) {
        int found = group;
        if (group > 0 && Group(slot).compare_exchange_strong(found, 0))
            return;
    }
}

bool IsCommandGroup(int group)
{
    if (group <= 0)
        return false;
    for (CommandSlot& slot : g_commands)
        if (Group(slot).load() == group)
            return true;
    return false;
}

namespace {
std::atomic<CommandWaitCheck> g_waitCheck{nullptr};
std::atomic<pid_t> g_waitCheckThread{0};
} // namespace

void SetCommandWaitCheck(CommandWaitCheck check)
{
    g_waitCheckThread.store(::gettid());
    g_waitCheck.store(check);
}

bool IsCommandWaitChecked() { return g_waitCheck.load() && ::gettid() == g_waitCheckThread.load(); }

void RunCommandWaitCheck()
{
    if (const CommandWaitCheck check = g_waitCheck.load(); check && ::gettid() == g_waitCheckThread.load())
        check();
}

void KillCommandGroups()
{
    const long long giveUpAt = MonotonicNanoseconds() + kFillWaitNanoseconds;
    for (CommandSlot& slot : g_commands) {
        int group = Group(slot).load();
        while (group == -1 && MonotonicNanoseconds() < giveUpAt) {
            ::sched_yield();
            group = Group(slot).load();
        }
        if (group <= 0)
            continue;
        ::kill(-group, SIGKILL);
        // A process made a moment ago may not have made its group yet.
        ::kill(group, SIGKILL);
    }
}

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

int CommandKillMilliseconds() { return g_graceMilliseconds / kCommandKillDivisor; }

void InstallStopSignals()
{
    struct sigaction stop {};
    stop.sa_handler = &OnStopSignal;
    sigemptyset(&stop.sa_mask);
    // A system call that the signal interrupts goes on: the request is read between frames.
    stop.sa_flags = SA_RESTART;
    for (int signal : kStopSignals)
        ::sigaction(signal, &stop, nullptr);
    // A write into a pipe whose reader has gone (a command's, or the game's own output) fails with EPIPE, as a script
    // expects of Lua, instead of ending the game without its close and its saves. The commands get the default back.
    ::signal(SIGPIPE, SIG_IGN);
}

void EnforceStopRequests(int graceMilliseconds, int clockLimitMilliseconds)
{
    if (g_enforced.load())
        return;
    g_graceMilliseconds = graceMilliseconds > 0 ? graceMilliseconds : 0;
    // The clock runs at least as fast as the close's own time: a shorter limit would be the grace.
    g_clockLimitMilliseconds = std::max(clockLimitMilliseconds, g_graceMilliseconds);
    // The calling thread is the one that closes the game; the file follows it, not whichever thread reads it.
    g_closingThreadStatistics = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    g_closingThreadStatus = ::open("/proc/thread-self/stat", O_RDONLY | O_CLOEXEC);
    CountWritesOfThisThread();
    ::sem_init(&g_wake, 0, 0);
    std::thread(&Watch).detach();
    g_enforced.store(true);
    // A request that came before the watchdog was there.
    if (g_requested.load())
        ::sem_post(&g_wake);
}

void EndOfOrderlyClose()
{
    g_closeEnded.store(true);
    if (g_enforced.load())
        ::sem_post(&g_wake);
}

void RequestExit(int status)
{
    int none = -1;
    g_exitStatus.compare_exchange_strong(none, status);
    RequestStop(0);
}

int RequestedExitStatus() { return g_exitStatus.load(); }

} // namespace kx::core
