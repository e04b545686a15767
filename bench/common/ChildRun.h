#pragma once
// Runs one measurement in a child process, so that each turn starts from a fresh process (the heap settings and
// the driver's caches hold for a whole process). The child hands its result back through a pipe.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace kx::bench {

template <class Result, class Body>
bool RunInChild(Body&& body, Result* result)
{
    static_assert(std::is_trivially_copyable_v<Result>);
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(nullptr); // nothing buffered is printed twice
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        const Result measured = body();
        std::fflush(nullptr);
        _exit(write(fds[1], &measured, sizeof measured) == ssize_t(sizeof measured) ? 0 : 1);
    }
    close(fds[1]);
    Result measured{};
    size_t got = 0;
    while (got < sizeof measured) {
        const ssize_t n = read(fds[0], reinterpret_cast<char*>(&measured) + got, sizeof measured - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != sizeof measured || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *result = measured;
    return true;
}

// Measures rounds times, each in a fresh process, and keeps the run with the most frames per second: other work
// on the machine only ever makes a run slower. Result has ok and fps.
template <class Result, class Body>
bool BestRun(int rounds, Body&& body, Result* best)
{
    *best = Result{};
    for (int round = 0; round < rounds; ++round) {
        Result r;
        if (RunInChild(body, &r) && r.ok && r.fps > best->fps)
            *best = r;
    }
    return best->ok;
}

} // namespace kx::bench
