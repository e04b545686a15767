#include "core/commands/ProcessSpawn.h"

#include "core/commands/InheritedSignals.h"

#include <atomic>
#include <csignal>
#include <spawn.h>

extern char** environ;

namespace kx::core {

namespace {

// The signals the program gets at their default: those the game caught (a handler means nothing in another program,
// and the C library would reset it anyway) and those it ignores on its own account (SIGPIPE, SIGTTOU while a command
// has the terminal), which the program must have. Read at each start: the game sets some of them while it runs.
void SignalsToReset(sigset_t& reset)
{
    sigemptyset(&reset);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction now {};
        if (signal == SIGKILL || signal == SIGSTOP || ::sigaction(signal, nullptr, &now) != 0)
            continue;
        if (now.sa_handler == SIG_DFL || (now.sa_handler == SIG_IGN && IgnoredAtStart(signal)))
            continue;
        // The C library's own signals are refused here and kept as it needs them.
        sigaddset(&reset, signal);
    }
}

struct SpawnSettings {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;

    explicit SpawnSettings(const SpawnRequest& request)
    {
        ::posix_spawnattr_init(&attributes);
        ::posix_spawn_file_actions_init(&actions);
        sigset_t none, reset;
        sigemptyset(&none);
        SignalsToReset(reset);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        ::posix_spawnattr_setpgroup(&attributes, 0);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setsigdefault(&attributes, &reset);
        // The group takes the terminal before the program can read it: the child makes its group first, and takes the
        // terminal with every signal blocked (SIGTTOU does not stop it).
        if (request.terminal >= 0)
            ::posix_spawn_file_actions_addtcsetpgrp_np(&actions, request.terminal);
        // The pipe's end is close-on-exec in the game; the C library clears that flag of one that is already the
        // descriptor it becomes.
        if (request.into >= 0)
            ::posix_spawn_file_actions_adddup2(&actions, request.pipeEnd, request.into);
    }
    ~SpawnSettings()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

} // namespace

int SpawnInGroup(const SpawnRequest& request, pid_t& child)
{
    const SpawnSettings settings(request);
    pid_t made = -1;
    // The call returns once the child runs the program, or has failed to and been reaped.
    const int error = (request.searchPath ? ::posix_spawnp : ::posix_spawn)(
        &made, request.program, &settings.actions, &settings.attributes, request.arguments, environ);
    // The place has been marked as being filled since it was taken: a crash meanwhile waits for this.
    if (request.pidPlace)
        std::atomic_ref<int>(*request.pidPlace).store(error == 0 ? made : -1);
    if (error != 0)
        return error;
    child = made;
    return 0;
}

} // namespace kx::core
