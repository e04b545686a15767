/*
 * Runs the start-up screen as a sequence that DoUpdate advances frame by frame. It waits for the
 * logo branch, calls Start once, passes the loading ratio to the progress clip and, after the host
 * reports the loading done, fades the bar and calls Finish when the story's time is over. One
 * timer measures both the story and the fade. Each Host callback may be empty, but without
 * isLoaded the window never finishes.
 */
#include "game/loading/LoadWindow.h"

#include "anim/Clip.h"
#include "anim/ClipObject.h"
#include "core/Application.h"
#include "core/time/TimeManager.h"
#include "game/player/profiles/ProfileManager.h"
#include "game/widgets/Branch.h"
#include "gui/widgets/ClipWidget.h"

namespace game {

CLoadWindow::Host CLoadWindow::Host::ForApplication(std::function<void()> finished)
{
    using kx::core::CApplication;
    Host host;
    host.load = [] {
        if (CApplication* app = CApplication::Instance())
            app->Load();
    };
    host.isLoaded = [] {
        CApplication* app = CApplication::Instance();
        return app && app->GetState() == CApplication::StateRunning;
    };
    host.loadingRatio = [] {
        CApplication* app = CApplication::Instance();
        // Without an application, or while the total is still zero, the ratio is 0 and the
        // division is not reached.
        if (!app || app->GetLoadingStepsTotal() == 0)
            return 0.0f;
        return float(app->GetLoadingStepsDone()) / float(app->GetLoadingStepsTotal());
    };
    host.hasProfiles = [] { return CProfileManager::Instance().EnumProfiles() > 0; };
    host.finished = std::move(finished);
    return host;
}

CLoadWindow::CLoadWindow(bool replayMode, Host host, kx::core::CGroupTimer* timerGroup)
    : m_replayMode(replayMode),
      m_timer(timerGroup ? timerGroup->AttachTimer() : kx::core::CTimeManager::Instance().AttachTimer()),
      m_host(std::move(host))
{
    // The local reference owns the branch until the child list holds it; m_logo itself keeps
    // nothing alive.
    const boost::intrusive_ptr<CBranch> logo(new CBranch());
    logo->SetLayer(-1);
    AddWidget(logo);
    m_logo = logo.get();
}

CLoadWindow::~CLoadWindow() = default;

int CLoadWindow::ClipLength(const kx::misc::anim::CClip& clip)
{
    // Objects that play once with periods 800 and 1200 beside a looping one of 5000 give 1200.
    int length = -1;
    for (const auto& object : clip.GetObjects())
        if (object->GetAnimationType() == kx::misc::anim::CClipObject::AnimationTypeOnce &&
            object->GetPeriodTime() > length)
            length = object->GetPeriodTime();
    return length;
}

void CLoadWindow::Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates)
{
    kx::gui::CWindow::Load(group, templates);
    // The alpha stays 0 while the logo branch runs; Start sets the colour to opaque white.
    SetColor({0, 0, 0, 0});
}

void CLoadWindow::Start()
{
    // Set before the loading is called: should that lead back into DoUpdate, Start is not entered
    // a second time.
    m_initialised = true;
    if (m_host.load)
        m_host.load();
    SetColor({255, 255, 255, 255});
    // Goes through a copy, so a change to the child list during the loop cannot invalidate the
    // iteration.
    for (const auto& child : std::vector<WidgetPtr>(GetWidgets().begin(), GetWidgets().end())) {
        auto* clipWidget = dynamic_cast<kx::gui::CClipWidget*>(child.get());
        if (!clipWidget)
            continue;
        kx::misc::anim::CClip* clip = &clipWidget->GetClip();
        clip->SetTime(0);
        clip->Stop();
        clip->Play();
        if (child->GetId().view() == "loading_progress") {
            m_progress = child.get();
            m_progressClip = clip;
            m_progressLength = ClipLength(*clip);
            clip->Stop(); // its time follows the loading
        } else if (child->GetId().view() == "loading_story") {
            // A story of looping objects only gives -1. Like the 0 that stands when there is no
            // story clip, it counts as over as soon as the loading is done.
            m_storyLength = float(ClipLength(*clip));
        }
    }
    if (kx::core::CTimer* timer = m_timer.Get())
        timer->SetTime(0);
}

void CLoadWindow::DoUpdate()
{
    kx::gui::CWindow::DoUpdate();
    kx::core::CTimer* timer = m_timer.Get();
    // The frame that ran the loading hands its whole length to the next timer step: on a slow machine that alone
    // would outlast the story. The story's time starts with the first frame after the loading.
    if (m_restartTimer) {
        m_restartTimer = false;
        if (timer)
            timer->SetTime(0);
    }
    if (!m_initialised && (!m_logo || m_logo->IsFinished())) {
        Start();
        // Raised after the check above, so the reset happens in the next DoUpdate and not in this
        // one.
        m_restartTimer = true;
    }
    if (m_progressClip) {
        const float ratio = m_host.loadingRatio ? m_host.loadingRatio() : 0.0f;
        m_progressClip->SetTime(int(ratio * float(m_progressLength)));
    }
    if (m_finished || !m_host.isLoaded || !m_host.isLoaded())
        return;
    const float now = timer ? float(timer->GetTime()) : 0.0f;
    const bool storyOver = m_storyLength <= now || m_replayMode;
    if (m_progress) {
        // -1 marks a fade that has not begun; the first frame after the loading fixes its start.
        if (m_fadeStart < 0)
            m_fadeStart = now;
        kx::graphics::Color color = m_progress->GetColor();
        // A time difference of 250 gives 255 - 63 = 192, one of 1000 gives 0.
        int alpha = 255 - int((now - m_fadeStart) * 255.0f / 1000.0f);
        // A slow frame may step past the fade's end and the story's together: the bar is never left half drawn
        // behind the next screen.
        if (alpha < 1 || storyOver) {
            alpha = 0;
            m_fadedOut = true;
        }
        color.a = int16_t(alpha);
        m_progress->SetColor(color);
    }
    if (storyOver)
        Finish();
}

bool CLoadWindow::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    // m_fadedOut is set only where a progress widget exists, so without one a click cannot cut the
    // story short.
    if (m_fadedOut && !m_replayMode && m_host.hasProfiles && m_host.hasProfiles())
        Finish();
    return kx::gui::CWindow::OnMouseDown(pos, button, keyboardState, broadcast);
}

void CLoadWindow::Finish()
{
    if (m_finished)
        return;
    // Set before the callback, so a call that comes back here from inside it returns at once.
    m_finished = true;
    if (m_host.finished)
        m_host.finished();
}

} // namespace game
