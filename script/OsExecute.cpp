#include "script/OsExecute.h"

#include "core/StopRequest.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kx::lua {

namespace {

constexpr const char* kShell = "/bin/sh";

// -1 when the command could not be started. Only plain values here: nothing to unwind.
int RunCommand(const char* command)
{
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return -1;
    // The command's own group, which a request ends as a whole (a pipeline, what the shell starts); the game's stop
    // handlers are not the command's, and no signal is blocked for it.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, signal);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    char sh[] = "sh", dashC[] = "-c";
    char* arguments[] = {sh, dashC, const_cast<char*>(command), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, kShell, nullptr, &attributes, arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return spawned == ENOENT || spawned == EACCES ? 127 << 8 : -1;
    core::SetWaitedCommandGroup(child);
    int status = -1;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            status = -1;
            break;
        }
    core::SetWaitedCommandGroup(0);
    // What the shell left behind in its group ends with it when the game is closing.
    if (core::IsStopRequested())
        ::kill(-child, SIGKILL);
    return status;
}

} // namespace

int OsExecute(lua_State* L)
{
    const char* command = luaL_optstring(L, 1, nullptr);
    if (!command) {
        lua_pushinteger(L, ::access(kShell, X_OK) == 0 ? 1 : 0);
        return 1;
    }
    lua_pushinteger(L, RunCommand(command));
    return 1;
}

} // namespace kx::lua
