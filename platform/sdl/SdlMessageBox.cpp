#include "platform/sdl/SdlMessageBox.h"

#include "core/StopRequest.h"
#include "core/diag/MessageBox.h"
#include "platform/NamedDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kx::platform {

namespace {

// The box runs in a process of its own, this program started again with these: a fresh process holds none of the
// game's files, locks or threads, and can neither touch the game's display connection nor its signal handlers.
constexpr const char* kBoxProcessName = "kx-message-box";
constexpr const char* kBoxParentVariable = "KX_MESSAGE_BOX_PARENT";
constexpr int kBoxShown = 0;
constexpr int kBoxFailed = 3;

std::atomic<bool> g_boxShowing{false};
std::atomic<uint64_t> g_boxClosedAt{0};
std::thread::id g_sdlThread;

uint64_t Now() { return SDL_GetTicks64(); }

// The box process and the process SDL may start for the box form one process group; whatever ends one ends both.
void EndBoxGroup(int) { ::kill(0, SIGKILL); }

// How many characters a line of the box holds: three quarters of the screen's usable width at the widest character
// width of the box's font, within bounds that keep a box readable on any screen.
size_t BoxColumns()
{
    constexpr size_t Fallback = 72, Least = 24, Most = 90;
    constexpr int CharacterWidth = 9;
    SDL_Rect usable{};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0)
        return Fallback;
    return std::clamp(size_t(usable.w) * 3 / 4 / CharacterWidth, Least, Most);
}

// Runs before anything else of the program when it was started as a box: shows it and ends.
__attribute__((constructor(101))) void RunAsBoxProcess(int argc, char** argv, char**)
{
    const char* parent = std::getenv(kBoxParentVariable);
    if (!parent || argc != 3 || std::strcmp(argv[0], kBoxProcessName) != 0)
        return;
    // The game that asked for the box is gone already: nobody is left to read it.
    if (std::strtol(parent, nullptr, 10) != static_cast<long>(::getppid()))
        ::_exit(kBoxFailed);
    ::unsetenv(kBoxParentVariable);
    struct sigaction end {};
    end.sa_handler = &EndBoxGroup;
    sigemptyset(&end.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &end, nullptr);
    const std::string text = WrapMessageText(argv[2], BoxColumns());
    const int rc = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, argv[1], text.c_str(), nullptr);
    ::_exit(rc == 0 ? kBoxShown : kBoxFailed);
}

// A grab the game holds keeps every click from the box: the pointer captured while a button is down (the widgets'
// capture, or SDL's own while it has seen a press and not yet its release, which goes to the box now) or the cursor
// confined to the window. Released for as long as the box is up; only the thread that runs SDL touches it.
class CMouseFreedForBox {
public:
    CMouseFreedForBox()
    {
        if (std::this_thread::get_id() != g_sdlThread || SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return;
        m_active = true;
        m_confined = SDL_GetGrabbedWindow();
        if (m_confined)
            SDL_SetWindowGrab(m_confined, SDL_FALSE);
        if (const char* autoCapture = SDL_GetHint(SDL_HINT_MOUSE_AUTO_CAPTURE))
            m_autoCapture = autoCapture;
        SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
        SDL_CaptureMouse(SDL_FALSE);
    }
    ~CMouseFreedForBox()
    {
        if (!m_active)
            return;
        if (m_autoCapture.empty())
            SDL_ResetHint(SDL_HINT_MOUSE_AUTO_CAPTURE);
        else
            SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, m_autoCapture.c_str());
        if (m_confined)
            SDL_SetWindowGrab(m_confined, SDL_TRUE);
    }
    CMouseFreedForBox(const CMouseFreedForBox&) = delete;
    CMouseFreedForBox& operator=(const CMouseFreedForBox&) = delete;

private:
    bool m_active = false;
    SDL_Window* m_confined = nullptr;
    std::string m_autoCapture;
};

// Only what is safe between fork and exec in a program with threads: system calls, no allocation.
[[noreturn]] void StartBoxProcess(pid_t parent, char* const* argv, char* const* envp)
{
    ::setpgid(0, 0);
    // The box ends with the game, however the game ends (SIGTERM reaches the group's handler after the exec).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(kBoxFailed);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        ::signal(signal, SIG_DFL);
    // Files the game opened without close-on-exec (the lock and the log have it) stay with the game as well, and
    // so do its standard streams: whoever reads the game's output sees it end with the game.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0)
        for (int stream = 0; stream < 3; ++stream)
            ::dup2(null, stream);
    ::close_range(3, ~0u, 0);
    ::execve("/proc/self/exe", argv, envp);
    ::_exit(kBoxFailed);
}

bool ShowInBoxProcess(const std::string& caption, const std::string& text)
{
    static std::mutex oneAtATime;
    std::lock_guard lock(oneAtATime);

    const pid_t parent = ::getpid();
    std::string parentEntry = std::string(kBoxParentVariable) + "=" + std::to_string(parent);
    std::vector<char*> envp;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, kBoxParentVariable, std::strlen(kBoxParentVariable)) != 0)
            envp.push_back(*entry);
    envp.push_back(parentEntry.data());
    envp.push_back(nullptr);
    std::string name = kBoxProcessName, captionCopy = caption, textCopy = text;
    char* argv[] = {name.data(), captionCopy.data(), textCopy.data(), nullptr};

    if (core::IsStopRequested())
        return false;
    CMouseFreedForBox freed;
    const pid_t box = ::fork();
    if (box < 0)
        return false;
    if (box == 0)
        StartBoxProcess(parent, argv, envp.data());

    g_boxShowing = true;
    int status = 0;
    bool ended = false;
    while (!ended) {
        const pid_t rc = ::waitpid(box, &status, WNOHANG);
        if (rc == box || (rc < 0 && errno != EINTR)) {
            ended = true;
            break;
        }
        // The game is to end: nobody will answer.
        if (core::IsStopRequested()) {
            ::kill(-box, SIGKILL);
            ::kill(box, SIGKILL);
            while (::waitpid(box, &status, 0) < 0 && errno == EINTR) {}
            ended = true;
            break;
        }
        const timespec pause{0, 20'000'000};
        ::nanosleep(&pause, nullptr);
    }
    g_boxClosedAt = Now();
    g_boxShowing = false;
    return WIFEXITED(status) && WEXITSTATUS(status) == kBoxShown;
}

} // namespace

std::string WrapMessageText(std::string_view text, size_t columns)
{
    columns = std::max<size_t>(columns, 1);
    const auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    std::string out;
    out.reserve(text.size() + text.size() / columns + 1);
    size_t lineLength = 0;                // characters on the line being filled
    size_t lastSpace = std::string::npos; // in out, on that line
    size_t charactersAfterSpace = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            out += c;
            lineLength = 0, lastSpace = std::string::npos;
            continue;
        }
        if (isContinuation(c)) {
            out += c; // part of the character counted at its first byte
            continue;
        }
        if (lineLength == columns) {
            if (c == ' ') {
                // The space itself becomes the break.
                out += '\n';
                lineLength = 0, lastSpace = std::string::npos;
                continue;
            }
            if (lastSpace != std::string::npos) {
                out[lastSpace] = '\n';
                lineLength = charactersAfterSpace;
            } else {
                out += '\n';
                lineLength = 0;
            }
            lastSpace = std::string::npos;
        }
        if (c == ' ')
            lastSpace = out.size(), charactersAfterSpace = 0;
        else if (lastSpace != std::string::npos)
            ++charactersAfterSpace;
        out += c;
        ++lineLength;
    }
    return out;
}

bool ShowSdlMessageBox(const std::string& captionUtf8, const std::string& textUtf8)
{
    if (const char* off = std::getenv("KX_SUPPRESS_MESSAGE_BOXES"); off && std::strcmp(off, "1") == 0)
        return false;
    if (!platform::HasNamedDisplay())
        return false;
    return ShowInBoxProcess(captionUtf8, textUtf8);
}

bool IsFocusSettlingAfterBox()
{
    if (g_boxShowing)
        return true;
    const uint64_t closed = g_boxClosedAt;
    return closed != 0 && Now() - closed < kFocusSettleMs;
}

void InstallSdlMessageBoxHook()
{
    g_sdlThread = std::this_thread::get_id();
    diag::SetMessageBoxHook([](const char* caption, const char* text) {
        return ShowSdlMessageBox(caption ? caption : "", text ? text : "");
    });
}

} // namespace kx::platform
