#include "core/commands/ShellCommand.h"

#include "core/StopRequest.h"
#include "core/commands/CommandGroups.h"
#include "core/commands/CommandPipe.h"
#include "core/commands/ProcessSpawn.h"
#include "core/commands/TerminalHandover.h"
#include "core/diag/Logger.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kx::core {

namespace {

// Stops for the terminal after which a command is taken to want what it cannot have.
constexpr int kStopsForTerminal = 3;

// "/bin/sh -c command" in a group of its own, its number written into the command's place in the table as it is made.
int SpawnShell(const char* command, int pipeEnd, int into, int terminal, int* place, pid_t& child)
{
    char sh[] = "sh", dashC[] = "-c";
    char* arguments[] = {sh, dashC, const_cast<char*>(command), nullptr};
    SpawnRequest request;
    request.program = kShell;
    request.arguments = arguments;
    request.pipeEnd = pipeEnd;
    request.into = into;
    request.terminal = terminal;
    request.pidPlace = place;
    return SpawnInGroup(request, child);
}

const char* SignalName(int signal)
{
    const char* name = ::sigabbrev_np(signal);
    return name ? name : "?";
}

} // namespace

// The command's side that its watcher shares: the watcher's own fields, and, under the mutex, its end.
struct CShellCommand::Run {
    pid_t pid = 0;
    // The terminal the command was given, -1 when none (the watcher's once it runs).
    int terminal = -1;
    int stopsForTerminal = 0;
    bool stopLogged = false;
    bool endAsked = false;

    mutable std::mutex mutex;
    std::condition_variable changed;
    // Reaped, its group out of the table: from then on its number may be another process's, and no signal goes to it.
    bool ended = false;
    bool endingWithGame = false;
    int status = -1;

    void Watch();
    void OnStopped(int signal);
    void Finish();
};

CShellCommand::~CShellCommand()
{
    // A command that writes to a pipe nobody reads would never end: the pipe goes first, as pclose() does.
    if (m_pipe >= 0)
        ::close(m_pipe);
    if (m_run)
        Wait();
}

int CShellCommand::Start(const char* command, Pipe pipe)
{
    if (m_run)
        return EBUSY;
    int fds[2] = {-1, -1};
    if (pipe != Pipe::None && ::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    const int gameEnd = pipe == Pipe::FromCommand ? fds[0] : fds[1];
    const int commandEnd = pipe == Pipe::FromCommand ? fds[1] : fds[0];
    const int into = pipe == Pipe::None ? -1 : pipe == Pipe::FromCommand ? 1 : 0;
    const auto notRun = [&](int error) {
        if (gameEnd >= 0) {
            ::close(gameEnd);
            ::close(commandEnd);
        }
        return error;
    };
    std::shared_ptr<Run> run;
    try {
        run = std::make_shared<Run>();
    } catch (const std::bad_alloc&) {
        return notRun(ENOMEM);
    }
    // The command's place in the table before it is made: a crash or a request reaches it from its first instruction.
    int* place = ReserveCommandGroup();
    if (!place) {
        KX_LOG("core", diag::LogError, "too many commands at once: \"%s\" is not run", command);
        return notRun(EAGAIN);
    }
    int terminal = TerminalToShare();
    if (terminal >= 0)
        BeginHandover();
    pid_t child = 0;
    int spawned = SpawnShell(command, commandEnd, into, terminal, place, child);
    if (spawned != 0 && terminal >= 0) {
        // The terminal went elsewhere meanwhile: the command runs without it, as in a game started in the background.
        EndHandover();
        terminal = -1;
        spawned = SpawnShell(command, commandEnd, into, terminal, place, child);
    }
    if (commandEnd >= 0)
        ::close(commandEnd);
    if (spawned != 0) {
        ReleaseCommandGroup(place);
        if (gameEnd >= 0)
            ::close(gameEnd);
        return spawned;
    }
    run->pid = child;
    run->terminal = terminal;
    m_run = run;
    m_pipe = gameEnd;
    CommandGroupStarted(place);
    // No thread (std::system_error) or no memory for its start (std::bad_alloc): the command is not run rather than
    // left running with nothing to watch it. The thread holds the run, so that an object that goes does not take it
    // from under it.
    try {
        std::thread([run] { run->Watch(); }).detach();
    } catch (const std::exception&) {
        KX_LOG("core", diag::LogError, "no thread to watch \"%s\" while it runs: it is not run", command);
        return KillAndWait();
    }
    return 0;
}

int CShellCommand::KillAndWait()
{
    ::kill(-m_run->pid, SIGKILL);
    if (m_pipe >= 0)
        ::close(m_pipe);
    m_pipe = -1;
    m_run->Finish();
    m_run.reset();
    return EAGAIN;
}

int StartUnwaited(const char* program, const char* argument)
{
    std::string name = program;
    char* arguments[] = {name.data(), const_cast<char*>(argument), nullptr};
    SpawnRequest request;
    request.program = program;
    request.arguments = arguments;
    request.searchPath = true;
    pid_t child = 0;
    if (const int spawned = SpawnInGroup(request, child); spawned != 0)
        return spawned;
    // Reaped on the side: an opener that keeps its viewer in the foreground must not stop the game.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 0;
}

FILE* CShellCommand::OpenPipe()
{
    if (m_pipe < 0) {
        errno = EBADF;
        return nullptr;
    }
    FILE* file = OpenPipeStream(m_pipe);
    if (file)
        m_pipe = -1;
    return file;
}

bool CShellCommand::HasEnded() const
{
    if (!m_run)
        return true;
    std::lock_guard lock(m_run->mutex);
    return m_run->ended;
}

void CShellCommand::AskToEnd()
{
    if (!m_run)
        return;
    std::lock_guard lock(m_run->mutex);
    if (m_run->ended)
        return;
    ::kill(-m_run->pid, SIGTERM);
    ::kill(-m_run->pid, SIGCONT);
    m_run->endingWithGame = true;
}

int CShellCommand::EndBy(long long deadline)
{
    if (!m_run)
        return -1;
    {
        std::unique_lock lock(m_run->mutex);
        if (m_run->endingWithGame) {
            for (long long left; !m_run->ended && (left = deadline - MonotonicNanoseconds()) > 0;)
                m_run->changed.wait_for(lock, std::chrono::nanoseconds(left));
            // Whatever is left of its group: the shell's own commands, one that ignores SIGTERM.
            if (!m_run->ended)
                ::kill(-m_run->pid, SIGKILL);
        }
    }
    return Wait();
}

void CShellCommand::Run::OnStopped(int signal)
{
    // A request to end the game reaches a stopped command only once it goes on.
    if (IsStopRequested()) {
        ::kill(-pid, SIGTERM);
        ::kill(-pid, SIGCONT);
        return;
    }
    if (signal == SIGTTIN || signal == SIGTTOU) {
        const int shared = TerminalToShare();
        if (shared >= 0 && ++stopsForTerminal < kStopsForTerminal) {
            if (terminal < 0) {
                BeginHandover();
                terminal = shared;
            }
            ::tcsetpgrp(shared, pid);
            ::kill(-pid, SIGCONT);
            return;
        }
        // It would only stop again: the game does not hold the terminal (it was started in the background). SIGTERM
        // lets it tidy up; one that stops again all the same is killed.
        if (!stopLogged)
            KX_LOG("core", diag::LogWarning,
                   "a command the game waits for stopped to use a terminal that the game cannot give it (SIG%s): it "
                   "is ended",
                   SignalName(signal));
        stopLogged = true;
        ::kill(-pid, endAsked ? SIGKILL : SIGTERM);
        ::kill(-pid, SIGCONT);
        endAsked = true;
        return;
    }
    if (!stopLogged)
        KX_LOG("core", diag::LogWarning, "a command the game waits for was stopped (SIG%s): it is continued",
               SignalName(signal));
    stopLogged = true;
    ::kill(-pid, SIGCONT);
}

void CShellCommand::Run::Watch()
{
    for (;;) {
        // Looked at without taking the end: the command's zombie keeps its group's number until the group has left
        // the table, so that no signal meant for it reaches a group that took the number after it.
        siginfo_t info{};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WSTOPPED | WCONTINUED | WNOWAIT) != 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (info.si_code == CLD_STOPPED) {
            siginfo_t taken{};
            ::waitid(P_PID, id_t(pid), &taken, WSTOPPED | WNOHANG);
            OnStopped(info.si_status);
            continue;
        }
        if (info.si_code == CLD_CONTINUED) {
            siginfo_t taken{};
            ::waitid(P_PID, id_t(pid), &taken, WCONTINUED | WNOHANG);
            continue;
        }
        break;
    }
    // Ended: the terminal is the game's again now, and the group's place in the table free, not when the command is
    // waited for; a script may keep an io.popen file open long after (or never close it), Ctrl+C must reach the game
    // meanwhile, and the game's other commands must not be refused for it.
    Finish();
}

void CShellCommand::Run::Finish()
{
    std::lock_guard lock(mutex);
    // What the shell left behind in its group ends with it when the game is closing or ending it.
    if (endingWithGame || IsStopRequested())
        ::kill(-pid, SIGKILL);
    RemoveCommandGroup(pid);
    if (terminal >= 0)
        TakeTerminalBack(terminal);
    terminal = -1;
    int taken = -1;
    while (::waitpid(pid, &taken, 0) < 0)
        if (errno != EINTR) {
            taken = -1;
            break;
        }
    status = taken;
    ended = true;
    changed.notify_all();
}

int CShellCommand::Wait()
{
    if (!m_run)
        return -1;
    Run& run = *m_run;
    std::unique_lock lock(run.mutex);
    while (!run.ended) {
        if (!IsCommandWaitChecked()) {
            run.changed.wait(lock);
            continue;
        }
        run.changed.wait_for(lock, std::chrono::milliseconds(kWaitCheckMilliseconds));
        if (!run.ended) {
            lock.unlock();
            RunCommandWaitCheck();
            lock.lock();
        }
    }
    const int status = run.status;
    lock.unlock();
    m_run.reset();
    return status;
}

} // namespace kx::core
