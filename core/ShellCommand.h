#pragma once
// A shell command that the game starts and waits for (a script's os.execute and io.popen). The C library's system()
// and popen() keep the command in the game's process group and ignore SIGINT and SIGQUIT in the game while it runs,
// so a request to end the game went unheard until the command ended. Here the command runs in a process group of its
// own with every signal as a new program has it, and a request to end the game ends that group
// (core/StopRequest.h). A command reads the terminal as it would under system(): when the game's group holds its
// terminal, the command's group holds it while it runs and gives it back when it ends. A command that stops does not
// hold the game, whether it waits for the command's end or for its pipe: a thread of the command's own watches it while
// it runs, and continues one stopped by a signal and ends one stopped for a terminal that the game cannot give it.

#include <cstdio>
#include <sys/types.h>
#include <thread>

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
    // The game's end of the pipe as a stream, now the caller's to close; null without one (errno says why). Its reads
    // and writes wait for the pipe as a blocking descriptor does, but for a request to end the game
    // (core/StopRequest.h): from then on they wait only as long as the request takes to end the command's group, and
    // then fail with EINTR. A process of the command that left the group (setsid) may hold the pipe for good; the
    // close must not wait for it.
    FILE* OpenPipe();
    // Waits until the command has ended: its wait status as waitpid() gives it, -1 when it could not be waited for.
    int Wait();
    // The game is ending (a script's Stop, the window closed, a request): a command still running is ended as a request
    // ends it, SIGTERM to its group now and SIGKILL at the deadline (monotonic nanoseconds) when it is still there, and
    // waited for; one that has ended already is only waited for. EndBy gives its wait status, as Wait does.
    void AskToEnd();
    int EndBy(long long deadline);

private:
    // On the watcher's thread, until the command has ended: the terminal it held goes back to the game then, and its
    // end is left for Wait to take.
    void Watch();
    void OnStopped(int signal);
    // A command started but not to run: killed, and waited for. EAGAIN.
    int KillAndWait();
    bool HasEnded() const;

    pid_t m_pid = 0;
    int m_pipe = -1;
    // The terminal the command was given, -1 when none.
    int m_terminal = -1;
    int m_stopsForTerminal = 0;
    bool m_stopLogged = false;
    bool m_endAsked = false;
    // AskToEnd's, on the caller's thread (m_endAsked is the watcher's).
    bool m_endingWithGame = false;
    std::thread m_watcher;
};

// Starts a program with one argument and no shell between (the argument is never read as a command line), and lets it
// run without waiting for it; what ends is reaped on the side. For a program that hands a file to the desktop
// (xdg-open). 0, or the errno value of the failure.
int StartUnwaited(const char* program, const char* argument);

} // namespace kx::core
