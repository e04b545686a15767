#pragma once
// Runs the other engine's equivalent of a benchmark scene (a small Lua program under bench/love/) when the
// `love` executable is installed, so a benchmark can print our frame rate against that engine's in one run. The
// program (bench/love/main.lua, the scene named first) prints "frames/s <value>" as its last line; the best of the runs
// is kept, as for our own side.

#include "tests/support/core/SourceDir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kx::bench {

// The love executable on PATH, or empty.
inline std::string FindLove()
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string candidate = list.substr(start, end - start) + "/love";
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// Frames per second of one run of the scene program with its arguments (the scene's name first); 0 when it failed.
inline double RunLoveOnce(const std::string& love, const std::string& program, const std::vector<std::string>& args)
{
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return 0;
    }
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(love.c_str()));
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(love.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t at = output.rfind("frames/s ");
    if (at == std::string::npos)
        return 0;
    return std::atof(output.c_str() + at + std::strlen("frames/s "));
}

// The best frame rate of rounds runs of the scene (kx::test::SourceDir() names the source tree), or 0 when love is
// missing or every run failed.
inline double RunLove(const std::vector<std::string>& args, int rounds)
{
    const std::string love = FindLove();
    if (love.empty())
        return 0;
    double best = 0;
    for (int i = 0; i < rounds; ++i)
        best = std::max(best, RunLoveOnce(love, std::string(kx::test::SourceDir()) + "/bench/love", args));
    return best;
}

} // namespace kx::bench
