/*
 * Finds a terminal that can be lent to a command's group, takes it back afterwards, and keeps
 * SIGTTOU ignored through a mutex-guarded count while handovers overlap.
 */
#include "core/commands/TerminalHandover.h"

#include "core/StopRequest.h"
#include "core/commands/CommandGroups.h"

#include <csignal>
#include <mutex>
#include <unistd.h>

namespace kx::core {

namespace {

std::mutex g_terminalMutex;
int g_handovers = 0;
struct sigaction g_previousTtou {};

} // namespace

void BeginHandover()
{
    std::lock_guard lock(g_terminalMutex);
    // Just the step from 0 to 1 saves the old action; a second save would record SIG_IGN and lose
    // it.
    if (g_handovers++ > 0)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGTTOU, &ignore, &g_previousTtou);
}

void EndHandover()
{
    std::lock_guard lock(g_terminalMutex);
    if (--g_handovers == 0)
        ::sigaction(SIGTTOU, &g_previousTtou, nullptr);
}

int TerminalToShare()
{
    for (int fd = 0; fd < 3; ++fd) {
        if (!::isatty(fd))
            continue;
        const pid_t foreground = ::tcgetpgrp(fd);
        if (foreground > 0 && (foreground == ::getpgrp() || IsCommandGroup(foreground)))
            return fd;
    }
    return -1;
}

void TakeTerminalBack(int fd)
{
    const pid_t foreground = ::tcgetpgrp(fd);
    if (foreground != ::getpgrp() && !IsCommandGroup(foreground))
        ::tcsetpgrp(fd, ::getpgrp());
    // Comes after tcsetpgrp, which needs SIGTTOU still ignored when called from the background.
    EndHandover();
}

} // namespace kx::core
