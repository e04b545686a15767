#include "core/ShellCommand.h"

#include "core/StopRequest.h"
#include "core/diag/Logger.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kx::core {

namespace {

// Stops for the terminal after which a command is taken to want what it cannot have.
constexpr int kStopsForTerminal = 3;

// While the terminal is away the game is in its background: a write there with "stty tostop", and taking the
// terminal back, would stop the whole game with SIGTTOU. The commands get the signal's default back (SETSIGDEF).
std::mutex g_terminalMutex;
int g_handovers = 0;
struct sigaction g_previousTtou {};

void BeginHandover()
{
    std::lock_guard lock(g_terminalMutex);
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

// The game's controlling terminal among its standard streams when the game may hand it on: its foreground is the
// game's group or one of its commands'. -1 otherwise (no terminal, or a game started in the background).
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

// After a command's group has left the table: the terminal comes back to the game unless another of its commands
// holds it now, which gives it back when it ends.
void TakeTerminalBack(int fd)
{
    const pid_t foreground = ::tcgetpgrp(fd);
    if (foreground != ::getpgrp() && !IsCommandGroup(foreground))
        ::tcsetpgrp(fd, ::getpgrp());
    EndHandover();
}

// Starts a program (looked up on PATH when searchPath) in a process group of its own with every signal at its default;
// its streams are the game's, but pipeEnd, which becomes descriptor `into` (none when -1). The child's group takes the
// terminal when one is given. 0, or the errno value of the failure.
int SpawnInGroup(const char* program, char* const arguments[], bool searchPath, int pipeEnd, int into, int terminal,
                 pid_t& child)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return ENOMEM;
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return ENOMEM;
    }
    if (into >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, pipeEnd, into);
    // The child takes the terminal itself, before the command can read it (it spawns with every signal blocked, so
    // SIGTTOU does not stop it there).
    if (terminal >= 0)
        ::posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    const int spawned = searchPath ? ::posix_spawnp(&child, program, &actions, &attributes, arguments, environ)
                                   : ::posix_spawn(&child, program, &actions, &attributes, arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

// "/bin/sh -c command" through SpawnInGroup.
int SpawnShell(const char* command, int pipeEnd, int into, int terminal, pid_t& child)
{
    char sh[] = "sh", dashC[] = "-c";
    char* arguments[] = {sh, dashC, const_cast<char*>(command), nullptr};
    return SpawnInGroup(kShell, arguments, false, pipeEnd, into, terminal, child);
}

const char* SignalName(int signal)
{
    const char* name = ::sigabbrev_np(signal);
    return name ? name : "?";
}

} // namespace

CShellCommand::~CShellCommand()
{
    // A command that writes to a pipe nobody reads would never end: the pipe goes first, as pclose() does.
    if (m_pipe >= 0)
        ::close(m_pipe);
    if (m_pid != 0)
        Wait();
}

int CShellCommand::Start(const char* command, Pipe pipe)
{
    if (m_pid != 0)
        return EBUSY;
    int fds[2] = {-1, -1};
    if (pipe != Pipe::None && ::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    const int gameEnd = pipe == Pipe::FromCommand ? fds[0] : fds[1];
    const int commandEnd = pipe == Pipe::FromCommand ? fds[1] : fds[0];
    const int into = pipe == Pipe::None ? -1 : pipe == Pipe::FromCommand ? 1 : 0;
    int terminal = TerminalToShare();
    if (terminal >= 0)
        BeginHandover();
    pid_t child = 0;
    int spawned = SpawnShell(command, commandEnd, into, terminal, child);
    if (spawned != 0 && terminal >= 0) {
        // The terminal went elsewhere meanwhile: the command runs without it, as in a game started in the background.
        EndHandover();
        terminal = -1;
        spawned = SpawnShell(command, commandEnd, into, terminal, child);
    }
    if (commandEnd >= 0)
        ::close(commandEnd);
    if (spawned != 0) {
        if (gameEnd >= 0)
            ::close(gameEnd);
        return spawned;
    }
    m_pid = child;
    m_pipe = gameEnd;
    m_terminal = terminal;
    m_stopsForTerminal = 0;
    m_stopLogged = false;
    m_endAsked = false;
    m_endingWithGame = false;
    if (!AddCommandGroup(child)) {
        KX_LOG("core", diag::LogError, "too many commands at once: \"%s\" is not run", command);
        return KillAndWait();
    }
    // No thread (std::system_error) or no memory for its start (std::bad_alloc): the command is not run rather than
    // left running with nothing to watch it.
    try {
        m_watcher = std::thread(&CShellCommand::Watch, this);
    } catch (const std::exception&) {
        KX_LOG("core", diag::LogError, "no thread to watch \"%s\" while it runs: it is not run", command);
        return KillAndWait();
    }
    return 0;
}

int CShellCommand::KillAndWait()
{
    ::kill(-m_pid, SIGKILL);
    if (m_pipe >= 0)
        ::close(m_pipe);
    m_pipe = -1;
    Wait();
    return EAGAIN;
}

int StartUnwaited(const char* program, const char* argument)
{
    std::string name = program;
    char* arguments[] = {name.data(), const_cast<char*>(argument), nullptr};
    pid_t child = 0;
    if (const int spawned = SpawnInGroup(program, arguments, true, -1, -1, -1, child); spawned != 0)
        return spawned;
    // Reaped on the side: an opener that keeps its viewer in the foreground must not stop the game.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 0;
}

namespace {

// A pipe to a command, read or written for a stdio stream: blocking for the stream, but for a request to end the game.
struct PipeStream {
    int fd = -1;
    // When its waits give up (monotonic nanoseconds): 0 until a request is seen.
    long long giveUpAt = 0;
};

// After the command's group has had its SIGKILL, the moment its end takes to close the pipe.
constexpr long long kPipeAfterKillNanoseconds = 250000000LL;

// One read or write of the non-blocking descriptor, once it is ready: its result as the call gives it.
ssize_t TransferWhenReady(PipeStream& stream, bool reading, char* bytes, size_t size)
{
    for (;;) {
        const ssize_t n = reading ? ::read(stream.fd, bytes, size) : ::write(stream.fd, bytes, size);
        if (n >= 0 || (errno != EAGAIN && errno != EINTR))
            return n;
        pollfd waits[2] = {{stream.fd, short(reading ? POLLIN : POLLOUT), 0}, {StopRequestDescriptor(), POLLIN, 0}};
        nfds_t count = waits[1].fd >= 0 ? 2 : 1;
        int timeout = -1;
        if (stream.giveUpAt == 0 && IsStopRequested())
            stream.giveUpAt =
                MonotonicNanoseconds() + CommandKillMilliseconds() * 1000000LL + kPipeAfterKillNanoseconds;
        if (stream.giveUpAt != 0) {
            const long long left = stream.giveUpAt - MonotonicNanoseconds();
            if (left <= 0) {
                errno = EINTR;
                return -1;
            }
            count = 1;
            timeout = int((left + 999999) / 1000000);
        }
        if (::poll(waits, count, timeout) < 0 && errno != EINTR)
            return -1;
    }
}

ssize_t ReadPipe(void* cookie, char* bytes, size_t size)
{
    return TransferWhenReady(*static_cast<PipeStream*>(cookie), true, bytes, size);
}

// The stream takes a short count for an error: the whole, or what went before the error, and 0 when nothing went.
// Never a negative count: the stream would take it for bytes written, and an unbuffered write that failed would be
// called done.
ssize_t WritePipe(void* cookie, const char* bytes, size_t size)
{
    auto& stream = *static_cast<PipeStream*>(cookie);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = TransferWhenReady(stream, false, const_cast<char*>(bytes) + written, size - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    return ssize_t(written);
}

int ClosePipe(void* cookie)
{
    auto* stream = static_cast<PipeStream*>(cookie);
    const int closed = ::close(stream->fd);
    delete stream;
    return closed;
}

} // namespace

FILE* CShellCommand::OpenPipe()
{
    if (m_pipe < 0) {
        errno = EBADF;
        return nullptr;
    }
    const int access = ::fcntl(m_pipe, F_GETFL) & O_ACCMODE;
    // Only the game's end: the command's has a description of its own.
    if (::fcntl(m_pipe, F_SETFL, O_NONBLOCK) != 0)
        return nullptr;
    auto* stream = new (std::nothrow) PipeStream{m_pipe};
    if (!stream) {
        errno = ENOMEM;
        return nullptr;
    }
    const cookie_io_functions_t functions{&ReadPipe, &WritePipe, nullptr, &ClosePipe};
    FILE* file = ::fopencookie(stream, access == O_RDONLY ? "r" : "w", functions);
    if (!file) {
        delete stream;
        return nullptr;
    }
    m_pipe = -1;
    return file;
}

bool CShellCommand::HasEnded() const
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == m_pid;
}

void CShellCommand::AskToEnd()
{
    if (m_pid == 0 || HasEnded())
        return;
    ::kill(-m_pid, SIGTERM);
    ::kill(-m_pid, SIGCONT);
    m_endingWithGame = true;
}

int CShellCommand::EndBy(long long deadline)
{
    if (m_pid == 0)
        return -1;
    if (m_endingWithGame) {
        while (!HasEnded() && MonotonicNanoseconds() < deadline)
            ::usleep(5000);
        // Whatever is left of its group: the shell's own commands, one that ignores SIGTERM.
        ::kill(-m_pid, SIGKILL);
    }
    return Wait();
}

void CShellCommand::OnStopped(int signal)
{
    // A request to end the game reaches a stopped command only once it goes on.
    if (IsStopRequested()) {
        ::kill(-m_pid, SIGTERM);
        ::kill(-m_pid, SIGCONT);
        return;
    }
    if (signal == SIGTTIN || signal == SIGTTOU) {
        const int terminal = TerminalToShare();
        if (terminal >= 0 && ++m_stopsForTerminal < kStopsForTerminal) {
            if (m_terminal < 0) {
                BeginHandover();
                m_terminal = terminal;
            }
            ::tcsetpgrp(terminal, m_pid);
            ::kill(-m_pid, SIGCONT);
            return;
        }
        // It would only stop again: the game does not hold the terminal (it was started in the background). SIGTERM
        // lets it tidy up; one that stops again all the same is killed.
        if (!m_stopLogged)
            KX_LOG("core", diag::LogWarning,
                   "a command the game waits for stopped to use a terminal that the game cannot give it (SIG%s): it "
                   "is ended",
                   SignalName(signal));
        m_stopLogged = true;
        ::kill(-m_pid, m_endAsked ? SIGKILL : SIGTERM);
        ::kill(-m_pid, SIGCONT);
        m_endAsked = true;
        return;
    }
    if (!m_stopLogged)
        KX_LOG("core", diag::LogWarning, "a command the game waits for was stopped (SIG%s): it is continued",
               SignalName(signal));
    m_stopLogged = true;
    ::kill(-m_pid, SIGCONT);
}

void CShellCommand::Watch()
{
    for (;;) {
        // Looked at without taking the end: the command's zombie keeps its group's number until the group has left
        // the table, so that no signal meant for it reaches a group that took the number after it.
        siginfo_t info{};
        if (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WSTOPPED | WCONTINUED | WNOWAIT) != 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (info.si_code == CLD_STOPPED) {
            siginfo_t taken{};
            ::waitid(P_PID, id_t(m_pid), &taken, WSTOPPED | WNOHANG);
            OnStopped(info.si_status);
            continue;
        }
        if (info.si_code == CLD_CONTINUED) {
            siginfo_t taken{};
            ::waitid(P_PID, id_t(m_pid), &taken, WCONTINUED | WNOHANG);
            continue;
        }
        // Ended: the terminal is the game's again now, not when the command is waited for; a script may keep an
        // io.popen file open long after, and Ctrl+C must reach the game meanwhile. (Its group stays in the table
        // until the wait: what the shell left in it still hears a request to end the game.)
        if (m_terminal >= 0 && ::tcgetpgrp(m_terminal) == m_pid)
            ::tcsetpgrp(m_terminal, ::getpgrp());
        return;
    }
}

int CShellCommand::Wait()
{
    if (m_pid == 0)
        return -1;
    if (m_watcher.joinable())
        m_watcher.join();
    // What the shell left behind in its group ends with it when the game is closing.
    if (IsStopRequested())
        ::kill(-m_pid, SIGKILL);
    RemoveCommandGroup(m_pid);
    if (m_terminal >= 0)
        TakeTerminalBack(m_terminal);
    m_terminal = -1;
    int status = -1;
    while (::waitpid(m_pid, &status, 0) < 0)
        if (errno != EINTR) {
            status = -1;
            break;
        }
    m_pid = 0;
    return status;
}

} // namespace kx::core
