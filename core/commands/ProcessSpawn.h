#pragma once
// Starts a program for the game, in a process group of its own, its standard streams the game's but for one pipe end,
// none of its signals blocked. Its signals are as the game got them, not as the game set them: one the game caught or
// ignored on its own account is at its default, one the game was started with ignored ("nohup" leaves SIGHUP so) stays
// ignored. The process is made by posix_spawn, which a debugger and every sanitizer follow, and which shares the game's
// memory until the program runs (nothing of the game is copied, whatever its size). When asked, the child's number goes
// into a place of the caller's as soon as the start returns: a command's place in the table of the groups a crash or a
// request ends (core/StopRequest.h), marked as being filled until then.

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
    // Where the child's number is written once it runs the program (none when null); -1 when the start fails.
    int* pidPlace = nullptr;
};

// 0 with the child's number, or the errno value of the failure (a program that cannot be run among them: its child has
// ended and been reaped by then).
int SpawnInGroup(const SpawnRequest& request, pid_t& child);

} // namespace kx::core
