#include "core/commands/CommandReaper.h"

#include "core/StopRequest.h"
#include "core/commands/CommandGroups.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kx::core {

namespace {

// The abandoned commands, with when each is asked to end (monotonic nanoseconds) and, once it was, killed; never
// destroyed, as the reaper's thread lives as long as the process.
struct Abandoned {
    std::unique_ptr<CShellCommand> command;
    long long askAt = 0;
    long long killAt = 0;
};
// The reaper waits on these to the process's end: destroyed at exit, the condition's destruction would wait for its
// waiter for ever.
std::mutex& AbandonedMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::condition_variable& AbandonedAdded()
{
    static auto* added = new std::condition_variable;
    return *added;
}
std::vector<Abandoned>& AbandonedCommands()
{
    static auto* commands = new std::vector<Abandoned>;
    return *commands;
}
bool g_reaperRunning = false;
// How often the reaper looks at its commands while it has any.
constexpr auto kReaperPeriod = std::chrono::milliseconds(10);

void Reap()
{
    std::vector<std::unique_ptr<CShellCommand>> ended;
    std::unique_lock lock(AbandonedMutex());
    for (;;) {
        auto& commands = AbandonedCommands();
        if (commands.empty()) {
            AbandonedAdded().wait(lock);
            continue;
        }
        const long long now = MonotonicNanoseconds();
        for (size_t i = 0; i < commands.size();) {
            Abandoned& entry = commands[i];
            if (entry.command->HasEnded()) {
                ended.push_back(std::move(entry.command));
                commands.erase(commands.begin() + std::ptrdiff_t(i));
                continue;
            }
            if (entry.killAt == 0 && now >= entry.askAt) {
                entry.command->AskToEnd();
                entry.killAt = now + CommandKillMilliseconds() * 1000000LL;
            } else if (entry.killAt != 0 && now >= entry.killAt) {
                // Past its time: EndBy kills the group and takes its end at once.
                ended.push_back(std::move(entry.command));
                commands.erase(commands.begin() + std::ptrdiff_t(i));
                continue;
            }
            ++i;
        }
        lock.unlock();
        for (auto& command : ended)
            command->EndBy(0);
        ended.clear();
        std::this_thread::sleep_for(kReaperPeriod);
        lock.lock();
    }
}

} // namespace

void AbandonCommand(std::unique_ptr<CShellCommand> command)
{
    if (!command || command->HasEnded())
        return;
    Abandoned entry{std::move(command), MonotonicNanoseconds() + CommandKillMilliseconds() * 1000000LL, 0};
    try {
        std::lock_guard lock(AbandonedMutex());
        if (!g_reaperRunning) {
            std::thread(&Reap).detach();
            g_reaperRunning = true;
        }
        // Left as it was when it cannot be added.
        AbandonedCommands().push_back(std::move(entry));
        AbandonedAdded().notify_one();
        return;
    } catch (const std::exception&) {
        // No thread or no memory: ended here, as the game's end ends it.
    }
    entry.command->AskToEnd();
    entry.command->EndBy(MonotonicNanoseconds() + CommandKillMilliseconds() * 1000000LL);
}

void EndAbandonedCommands()
{
    std::vector<Abandoned> commands;
    {
        std::lock_guard lock(AbandonedMutex());
        commands.swap(AbandonedCommands());
    }
    for (Abandoned& entry : commands)
        entry.command->AskToEnd();
    const long long deadline = MonotonicNanoseconds() + CommandKillMilliseconds() * 1000000LL;
    for (Abandoned& entry : commands)
        entry.command->EndBy(deadline);
}

} // namespace kx::core
