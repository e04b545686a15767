#include "core/commands/CommandGroups.h"

#include "core/StopRequest.h"
#include "core/StopWatchdog.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <sched.h>
#include <unistd.h>

namespace kx::core {

namespace {

// The commands' groups (0: a free slot, -1: one being filled), each with the time it was added (monotonic nanoseconds)
// and whether the watchdog has killed it already. The group is a plain int, read and written as an atomic here: the
// start of a command writes its process number into it (ReserveCommandGroup).
struct CommandSlot {
    alignas(std::atomic_ref<int>::required_alignment) int group = 0;
    std::atomic<long long> added{0};
    std::atomic<bool> killed{false};
};
constexpr size_t kMaxCommandGroups = 64;
CommandSlot g_commands[kMaxCommandGroups];

static_assert(std::atomic_ref<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<long long>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

std::atomic_ref<int> Group(CommandSlot& slot) { return std::atomic_ref<int>(slot.group); }
// How long the fatal signals' handler waits for a place being filled to show its command: a thread that started one
// is inside the start, which returns once the program runs (a copy of the environment and of the program's first
// pages, milliseconds on a loaded machine), or crashed before it.
constexpr long long kFillWaitNanoseconds = 1000000000LL;

// A stopped command hears SIGTERM once it is continued.
void AskToEnd(int group)
{
    ::kill(-group, SIGTERM);
    ::kill(-group, SIGCONT);
}

std::atomic<CommandWaitCheck> g_waitCheck{nullptr};
std::atomic<pid_t> g_waitCheckThread{0};

} // namespace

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
    if (group > 0 && IsStopRequested()) {
        AskToEnd(group);
        WakeWatchdog();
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

void AskCommandGroupsToEnd()
{
    for (CommandSlot& slot : g_commands)
        if (const int group = Group(slot).load(); group > 0)
            AskToEnd(group);
}

long long EndOverdueCommandGroups(long long requestedAt, long long killDelay)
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

int CommandKillMilliseconds() { return StopGraceMilliseconds() / kCommandKillDivisor; }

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

} // namespace kx::core
