#pragma once
// Runs one measurement in a child process with the frame pipeline chosen through KX_GL_LEGACY_STREAM, so
// the old and the new path are compared in one run, each from a fresh process (the heap settings hold
// for a whole process). The child hands its result back through a pipe.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace kx::bench {

template <class Result, class Body>
bool RunInChild(bool legacy, Body&& body, Result* result)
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
        setenv("KX_GL_LEGACY_STREAM", legacy ? "1" : "0", 1);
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

// Measures the legacy and the new path rounds times each, taking turns, and keeps the run of each with the
// most frames per second: other work on the machine only ever makes a run slower. Result has ok and fps.
template <class Result, class Body>
bool BestOfBothPaths(int rounds, Body&& body, Result* legacy, Result* current)
{
    *legacy = Result{};
    *current = Result{};
    for (int round = 0; round < rounds; ++round) {
        for (const bool useLegacy : {true, false}) {
            Result r;
            Result* best = useLegacy ? legacy : current;
            if (RunInChild(useLegacy, body, &r) && r.ok && r.fps > best->fps)
                *best = r;
        }
    }
    return legacy->ok && current->ok;
}

} // namespace kx::bench
