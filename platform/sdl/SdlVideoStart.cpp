#include "platform/sdl/SdlVideoStart.h"

#include "platform/NamedDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kx::platform {

namespace {

// SDL's drivers that draw where nobody can see.
bool IsInvisibleDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// What the X library writes to standard error while SDL connects: a server that refuses the connection sends its
// reason ("Authorization required, ..."), which the library prints at every attempt. Kept aside, it is said once in
// the start's failure; when the start succeeds it goes on to standard error unchanged.
class CStandardErrorCapture {
public:
    CStandardErrorCapture()
    {
        std::fflush(stderr);
        m_file = ::memfd_create("kx-video-start", MFD_CLOEXEC);
        m_saved = m_file >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
        if (m_saved < 0 || ::dup2(m_file, STDERR_FILENO) < 0)
            Close();
    }
    ~CStandardErrorCapture() { PassOn(); }
    CStandardErrorCapture(const CStandardErrorCapture&) = delete;
    CStandardErrorCapture& operator=(const CStandardErrorCapture&) = delete;

    // Standard error back as it was; returns what was written meanwhile.
    std::string Take()
    {
        if (m_saved < 0)
            return {};
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        std::string text(std::min<off_t>(::lseek(m_file, 0, SEEK_END), 64 * 1024), '\0');
        const ssize_t got = ::pread(m_file, text.data(), text.size(), 0);
        text.resize(got > 0 ? size_t(got) : 0);
        Close();
        return text;
    }
    void PassOn()
    {
        const std::string text = Take();
        std::fwrite(text.data(), 1, text.size(), stderr);
    }

private:
    void Close()
    {
        for (int* fd : {&m_file, &m_saved})
            if (*fd >= 0)
                ::close(std::exchange(*fd, -1));
    }
    int m_file = -1;
    int m_saved = -1;
};

// The distinct lines of a library's complaint, joined into one clause.
std::string DistinctLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    std::string joined;
    for (const std::string& line : lines)
        joined += (joined.empty() ? "" : "; ") + line;
    return joined;
}

} // namespace

// Starts SDL's video on the display the environment names. Where no display can be used, SDL quietly takes its
// offscreen driver instead: the game would then run without a window that anyone can see or close, so the start
// fails with the reason (failure) unless the run needs no display. A busy X server refuses now and then ("try
// again"), so a named display is tried for a while first. A driver chosen through SDL_VIDEODRIVER is taken as it
// comes.
bool StartSdlVideo(bool optional, std::string& failure)
{
    const std::string named = platform::NamedDisplay();
    if (const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            return true;
        failure =
            std::string("SDL's video driver \"") + chosen + "\" (SDL_VIDEODRIVER) could not start: " + SDL_GetError();
        return false;
    }
    constexpr int Attempts = 40;
    constexpr uint32_t PauseMs = 50;
    CStandardErrorCapture complaints;
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            failure = std::string("no video driver of SDL could start: ") + SDL_GetError();
            break;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!IsInvisibleDriver(driver))
            return true;
        if (optional) {
            // The drawing library stays loaded to the process's end (the window's going would unload it, leaving
            // what it keeps to no library), as on a display.
            if (std::strcmp(driver, "offscreen") == 0)
                SDL_GL_LoadLibrary(nullptr);
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (named.empty()) {
            failure = "there is no display to open its window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
            break;
        }
        if (attempt == Attempts) {
            const std::string why = DistinctLines(complaints.Take());
            failure = why.empty() ? "no display server answers at " + named
                                  : "the display " + named + " refused the connection: " + why;
            break;
        }
        SDL_Delay(PauseMs);
    }
    // A run that needs no display draws nowhere rather than not at all.
    if (optional) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started)
            failure.clear();
        return started;
    }
    return false;
}

} // namespace kx::platform
