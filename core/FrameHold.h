#pragma once
// A test's hold on the game. At the frame after a log line that holds one of the texts asked for, the game stands
// still: its time manager paused (recorded input, script timers and effects wait) and nothing updated, its frames
// still drawn, so that the screen keeps what the moment the line marks showed; SIGUSR1 lets it go on. A test that
// must look at a screen that lasts a fixed time (an effect, a window that recorded input leaves after a few seconds)
// holds it until it has looked, however long a loaded machine takes over the look; the game's own times are those
// of a run without holds. A request to end the game ends a hold.
//
// The release is a signal rather than a press or a file: a press would reach the game's windows as input (through
// the X server, which is what is slow on a loaded machine), a file would be looked for at every frame; the signal's
// handler only counts, and a test names the game by the process it started.

#include "core/diag/Logger.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kx::core {

class CFrameHold {
public:
    // Pauses (true) and resumes (false) the game's clock.
    using PauseTime = std::function<void(bool pause)>;

    // Holds after each line holding one of the texts; SIGUSR1 lets a hold go on from now until the object ends,
    // when the signal's earlier handling is back.
    CFrameHold(std::vector<std::string> texts, PauseTime pauseTime);
    ~CFrameHold();
    CFrameHold(const CFrameHold&) = delete;
    CFrameHold& operator=(const CFrameHold&) = delete;

    // At the start of each frame: whether this frame is held (the game updates nothing in it). A hold starts at the
    // frame after its line and ends at the frame after its release; the lines of one frame are held one after the
    // other, each until a release of its own. The hold's own lines hold nothing.
    bool HoldsFrame();
    bool IsHeld() const { return m_held; }

    // "a|b|c" as the texts, the empty ones left out.
    static std::vector<std::string> SplitTexts(std::string_view list);

private:
    struct Line {
        std::string text; // the text it holds
        std::string line;
    };
    void Note(std::string_view line);
    void LetGo(const char* how);

    std::vector<std::string> m_texts;
    PauseTime m_pauseTime;
    struct sigaction m_previous {};
    std::mutex m_mutex; // the lines still to hold at: any thread logs
    std::deque<Line> m_pending;
    bool m_held = false;
    Line m_holding;
    uint32_t m_releasesAtHold = 0;
    std::chrono::steady_clock::time_point m_heldSince;
    // Last: it ends first, and the watcher touches the rest.
    diag::CLogger::CLineWatch m_watch;
};

} // namespace kx::core
