#include "core/commands/ProcessSpawn.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kx::core {

namespace {

// The child's stack until it runs the program: it calls nothing but the kernel.
constexpr size_t kChildStack = 64 * 1024;

struct ChildStart {
    const SpawnRequest* request;
    const char* path;
    // The errno value of the step that failed, written by the child (it shares the caller's memory), 0 when none did.
    int error;
};

// The child, in the game's memory and on a stack of its own until it runs the program: only system calls, which touch
// nothing of the game's (a sanitizer's checks and the C library's locks are the game's threads' own). Every signal
// is blocked here, so that no handler of the game runs in it.
__attribute__((no_sanitize("address", "undefined"))) int RunChild(void* argument)
{
    auto* start = static_cast<ChildStart*>(argument);
    const SpawnRequest& request = *start->request;
    // Every signal at its default (a zeroed kernel record is SIG_DFL with no flags, on every architecture): the game's
    // handlers are not the program's, and the game ignores signals (SIGPIPE) that the program must have.
    unsigned long byDefault[8] = {};
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::syscall(SYS_rt_sigaction, signal, byDefault, nullptr, sizeof(unsigned long));
    long failed = ::syscall(SYS_setpgid, 0, 0);
    // The group takes the terminal before the program can read it (SIGTTOU is blocked here, so it does not stop it).
    if (failed == 0 && request.terminal >= 0) {
        const pid_t self = pid_t(::syscall(SYS_getpid));
        failed = ::syscall(SYS_ioctl, request.terminal, TIOCSPGRP, &self);
    }
    // dup3 gives the new descriptor's number.
    if (failed == 0 && request.into >= 0)
        failed = (request.pipeEnd == request.into ? ::syscall(SYS_fcntl, request.into, F_SETFD, 0)
                                                  : ::syscall(SYS_dup3, request.pipeEnd, request.into, 0)) < 0;
    unsigned long none = 0;
    if (failed == 0)
        failed = ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
    if (failed == 0)
        ::syscall(SYS_execve, start->path, request.arguments, environ);
    // errno is the calling thread's, which waits for this child: read back here, where it was set.
    start->error = errno != 0 ? errno : ENOEXEC;
    ::syscall(SYS_exit, 127);
    return 127;
}

// The program on PATH, as execvp() finds it: the first folder where it can be run (the name as it is when it holds a
// '/'); empty when none.
std::string FindOnPath(const char* program)
{
    if (std::strchr(program, '/'))
        return program;
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/bin:/usr/bin";
    for (;;) {
        const size_t end = folders.find(':');
        std::string candidate(folders.substr(0, end));
        candidate += candidate.empty() ? "./" : "/";
        candidate += program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string_view::npos)
            return {};
        folders.remove_prefix(end + 1);
    }
}

} // namespace

int SpawnInGroup(const SpawnRequest& request, pid_t& child)
{
    const std::string path = request.searchPath ? FindOnPath(request.program) : request.program;
    if (path.empty())
        return ENOENT;
    void* stack = ::mmap(nullptr, kChildStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return errno;
    // Blocked in the calling thread while the child shares its memory: the child starts with this mask.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    ChildStart start{&request, path.c_str(), 0};
    int flags = CLONE_VM | CLONE_VFORK | SIGCHLD;
    if (request.pidPlace)
        flags |= CLONE_PARENT_SETTID;
    // The caller waits here until the child runs the program or ends.
    const pid_t made = ::clone(&RunChild, static_cast<char*>(stack) + kChildStack, flags, &start, request.pidPlace);
    const int error = made < 0 ? errno : std::atomic_ref<int>(start.error).load();
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::munmap(stack, kChildStack);
    if (made > 0 && error != 0) {
        // Out of the table before its number can be another process's.
        if (request.pidPlace)
            std::atomic_ref<int>(*request.pidPlace).store(-1);
        while (::waitpid(made, nullptr, 0) < 0 && errno == EINTR) {}
    }
    if (error != 0)
        return error;
    child = made;
    return 0;
}

} // namespace kx::core
