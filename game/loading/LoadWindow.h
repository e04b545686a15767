#pragma once
// The game's first screen: the logo sequence, then the application's loading with a progress clip driven by
// the loading ratio, the progress clip fading out once everything is loaded while a story clip plays on, and
// the hand-over to the scripts when the story ends (or at a click after the fade, once a player profile
// exists; at once when input is recorded or played back). The hand-over happens exactly once.

#include "core/time/TimeHolder.h"
#include "gui/Window.h"

#include <functional>

namespace kx::core {
class CGroupTimer;
class CTimer;
} // namespace kx::core
namespace kx::misc::anim {
class CClip;
}

namespace game {

class CBranch;

class CLoadWindow : public kx::gui::CWindow {
public:
    // What the window needs of the application. The defaults (ForApplication) use the application object and
    // the profile manager; the hand-over itself is always the caller's.
    struct Host {
        std::function<void()> load;
        std::function<bool()> isLoaded;
        std::function<float()> loadingRatio;
        std::function<bool()> hasProfiles;
        std::function<void()> finished;

        static Host ForApplication(std::function<void()> finished);
    };
    // The window's timer runs in the group (the time manager's default group when null).
    CLoadWindow(bool replayMode, Host host, kx::core::CGroupTimer* timerGroup = nullptr);
    ~CLoadWindow() override;

    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates) override;
    void DoUpdate() override;

    bool IsFinished() const { return m_finished; }
    bool IsFadedOut() const { return m_fadedOut; }
    CBranch* GetBranch() const { return m_logo; }
    kx::gui::CWidget* GetProgressWidget() const { return m_progress; }

    // The longest period among the clip's objects that play once; -1 when every object loops.
    static int ClipLength(const kx::misc::anim::CClip& clip);

private:
    void Start();
    void Finish();

    CBranch* m_logo = nullptr; // held by the child list
    bool m_finished = false;
    bool m_initialised = false;
    bool m_replayMode;
    kx::gui::CWidget* m_progress = nullptr; // held by the child list
    kx::misc::anim::CClip* m_progressClip = nullptr;
    int m_progressLength = 0;
    float m_storyLength = 0;
    float m_fadeStart = -1;
    bool m_fadedOut = false;
    bool m_restartTimer = false;
    kx::core::CTimerWrapper m_timer; // removed with the window
    Host m_host;
};

} // namespace game
