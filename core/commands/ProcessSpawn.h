#pragma once
// Starts a program for the game, in a process group of its own with every signal at its default and none blocked, its
// standard streams the game's but for one pipe end. The process is made as vfork() makes one, sharing the game's
// memory until it runs the program (nothing of the game is copied, whatever its size), and, when asked, the kernel
// writes its number into a place of the caller's as it makes it, before it can run: a command's place in the table of
// the groups a crash or a request ends (core/StopRequest.h).

#include <sys/types.h>

namespace kx::core {

struct SpawnRequest {
    // The program's path (looked up on PATH when searchPath and it holds no '/') and its arguments, null-ended.
    const char* program = nullptr;
    char* const* arguments = nullptr;
    bool searchPath = false;
    // A descriptor that becomes the child's descriptor `into` (none when -1).
    int pipeEnd = -1;
    int into = -1;
    // A terminal whose foreground the child's group takes before the program runs (none when -1).
    int terminal = -1;
    // Where the kernel writes the child's number as it makes it (none when null); -1 again when the start fails.
    int* pidPlace = nullptr;
};

// 0 with the child's number, or the errno value of the failure (a program that cannot be run among them: its child has
// ended and been reaped by then).
int SpawnInGroup(const SpawnRequest& request, pid_t& child);

} // namespace kx::core
