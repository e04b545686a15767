#pragma once
// A shell command that the game starts and waits for (a script's os.execute and io.popen). The C library's system()
// and popen() keep the command in the game's process group and ignore SIGINT and SIGQUIT in the game while it runs,
// so a request to end the game went unheard until the command ended. Here the command runs in a process group of its
// own with every signal as a new program has it, and a request to end the game ends that group
// (core/StopRequest.h). A command reads the terminal as it would under system(): when the game's group holds its
// terminal, the command's group holds it while it runs and gives it back when it ends. A command that stops does not
// hold the game, whether it waits for the command's end or for its pipe: a thread of the command's own watches it while
// it runs, and continues one stopped by a signal and ends one stopped for a terminal that the game cannot give it.
// That thread also takes the command's end as soon as it comes: its status is kept for Wait, and its place among the
// groups a request ends (core/StopRequest.h) is free again, whether or not anyone has waited for it yet.

#include <cstdio>
#include <memory>
#include <sys/types.h>

namespace kx::core {

// The shell every command runs in (a script's os.execute without a command asks whether it is there).
inline constexpr const char* kShell = "/bin/sh";

class CShellCommand {
public:
    // The command's standard streams are the game's, but for one: nothing, or a pipe whose other end the game keeps,
    // which reads the command's output or writes its input.
    enum class Pipe { None, FromCommand, ToCommand };

    CShellCommand() = default;
    CShellCommand(const CShellCommand&) = delete;
    CShellCommand& operator=(const CShellCommand&) = delete;
    // Waits for a command that was not waited for, as pclose() does. What the command put in the background on purpose
    // ("sleep 30 &") and left running when it ended is its own, as it is under pclose().
    ~CShellCommand();

    // Starts "/bin/sh -c command": 0, or the errno value of the failure.
    int Start(const char* command, Pipe pipe = Pipe::None);
    // The game's end of the pipe as a stream (core/commands/CommandPipe.h), now the caller's to close; null without one
    // (errno says why).
    FILE* OpenPipe();
    // Waits until the command has ended: its wait status as waitpid() gives it, -1 when it could not be waited for.
    int Wait();
    bool HasEnded() const;
    // The game is ending (a script's Stop, the window closed, a request): a command still running is ended as a request
    // ends it, SIGTERM to its group now and SIGKILL at the deadline (monotonic nanoseconds) when it is still there, and
    // waited for; one that has ended already is only waited for. EndBy gives its wait status, as Wait does.
    void AskToEnd();
    int EndBy(long long deadline);

private:
    struct Run;
    int KillAndWait();

    // What the watcher's thread shares with the command (it outlives the object when the thread is late to end).
    std::shared_ptr<Run> m_run;
    int m_pipe = -1;
};

// Starts a program with one argument and no shell between (the argument is never read as a command line), and lets it
// run without waiting for it; what ends is reaped on the side. For a program that hands a file to the desktop
// (xdg-open). 0, or the errno value of the failure.
int StartUnwaited(const char* program, const char* argument);

} // namespace kx::core
