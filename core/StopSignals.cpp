#include "core/StopRequest.h"

#include "core/commands/InheritedSignals.h"

#include <csignal>
#include <initializer_list>

namespace kx::core {

namespace {

void OnStopSignal(int signal) { RequestStop(signal); }

} // namespace

void InstallStopSignals()
{
    struct sigaction stop {};
    stop.sa_handler = &OnStopSignal;
    sigemptyset(&stop.sa_mask);
    // A system call that the signal interrupts goes on: the request is read between frames.
    stop.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A game started under "nohup" was asked to outlive its terminal, one started as a shell's background job to
        // let the terminal's Ctrl+C pass it by, and so were its commands: they keep such a signal ignored only while
        // the game does (core/commands/ProcessSpawn.h). SIGTERM is heard whatever the game was given: it is how a
        // session that ends asks the game to close, and ignored it would only be ended harder.
        if (signal != SIGTERM && IgnoredAtStart(signal))
            continue;
        ::sigaction(signal, &stop, nullptr);
    }
    // A write into a pipe whose reader has gone (a command's, or the game's own output) fails with EPIPE, as a script
    // expects of Lua, instead of ending the game without its close and its saves. The commands get the default back.
    ::signal(SIGPIPE, SIG_IGN);
}

} // namespace kx::core
