// What starting a command costs the game, with the game holding a given amount of memory, every page of it touched:
// the engine's start (core/commands/ProcessSpawn.h: posix_spawn, after a look at each signal's disposition) and a
// waitpid, against a bare posix_spawn (its group, every signal at its default, none blocked: what the look adds) and
// against a start that copies the game's memory (fork and exec); and the
// engine's whole command (core/commands/ShellCommand.h: its place in the table, the start, its watcher thread, its
// end waited for). The sides take turns; each side's best round and the ratios.
//
// bench_commands [megabytes held] [starts a round] [rounds]

#include "bench/common/RoundTimes.h"
#include "core/commands/ProcessSpawn.h"
#include "core/commands/ShellCommand.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

char g_sh[] = "sh", g_dashC[] = "-c", g_command[] = "exit 0";
char* g_arguments[] = {g_sh, g_dashC, g_command, nullptr};

bool EngineCommand()
{
    kx::core::CShellCommand command;
    return command.Start(g_command) == 0 && command.Wait() == 0;
}

bool EngineSpawn()
{
    kx::core::SpawnRequest request;
    request.program = kx::core::kShell;
    request.arguments = g_arguments;
    pid_t child = 0;
    int status = -1;
    return kx::core::SpawnInGroup(request, child) == 0 && ::waitpid(child, &status, 0) == child && status == 0;
}

// Its own group, every signal at its default, none blocked: nothing read of the game's signals.
bool PosixSpawnStart()
{
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, kx::core::kShell, nullptr, &attributes, g_arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    int status = -1;
    return spawned == 0 && ::waitpid(child, &status, 0) == child && status == 0;
}

// A start that copies the game's page tables (and its pages as either side writes them).
bool ForkStart()
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::execve(kx::core::kShell, g_arguments, environ);
        ::_exit(127);
    }
    int status = -1;
    return child > 0 && ::waitpid(child, &status, 0) == child && status == 0;
}

struct Side {
    const char* name;
    bool (*start)();
    kx::bench::CRoundTimes times;
};

} // namespace

int main(int argc, char** argv)
{
    const size_t megabytes = argc > 1 ? size_t(std::atol(argv[1])) : 512;
    const int starts = argc > 2 ? std::atoi(argv[2]) : 50;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 8;
    // The game's memory: allocated and written, so that its pages are there to be mapped (and copied).
    std::vector<char> held(megabytes << 20);
    for (size_t at = 0; at < held.size(); at += 4096)
        held[at] = char(at);
    Side sides[] = {{"start", &EngineSpawn, {}},
                    {"bare posix_spawn", &PosixSpawnStart, {}},
                    {"fork and exec", &ForkStart, {}},
                    {"the engine's whole command", &EngineCommand, {}}};
    for (int round = 0; round < rounds; ++round)
        for (Side& side : sides) {
            const auto begin = Clock::now();
            for (int i = 0; i < starts; ++i)
                if (!side.start()) {
                    std::fprintf(stderr, "%s: a start failed\n", side.name);
                    return 1;
                }
            side.times.Add(std::chrono::duration<double, std::milli>(Clock::now() - begin).count() / starts);
        }
    std::printf("starting \"sh -c 'exit 0'\" and waiting for it, %zu MB held, %d starts a round, %d rounds\n",
                megabytes, starts, rounds);
    for (const Side& side : sides)
        std::printf("  %-32s best %.3f ms a start, mean %.3f ms\n", side.name, side.times.Best(), side.times.Mean());
    const auto ratio = [&](const char* what, const Side& side, const Side& to) {
        std::printf("  %s: %.2f (median of the rounds' ratios %.2f)\n", what, side.times.Best() / to.times.Best(),
                    side.times.MedianRatioTo(to.times));
    };
    ratio("start / bare posix_spawn", sides[0], sides[1]);
    ratio("fork and exec / start", sides[2], sides[0]);
    ratio("whole command / start", sides[3], sides[0]);
    return 0;
}
