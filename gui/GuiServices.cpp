#include "gui/GuiServices.h"

#include "core/text/TextConversion.h"
#include "core/time/TimeManager.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"

namespace kx::gui {

void CGuiServices::RegisterStandardWidgets() { gui::RegisterStandardWidgets(); }

void CGuiServices::PlaybackTick()
{
    replay::CPlayback& playback = replay::CPlayback::Instance();
    playback.Tick(CWidgetManager::Instance());
    // Recorded input plays on the game's clock: while it plays, that clock takes the player's longest step too.
    // Else an update that took seconds would move the game on further than the input, and input the recording
    // gave in quick succession (three misses that lock the cursor) would land further apart in the game's time.
    core::CTimeManager::Instance().SetLongestStep(playback.IsPlaying() ? replay::CPlayback::kLongestStep : 0);
}

bool CGuiServices::IsPlaybackPlaying() { return replay::CPlayback::Instance().IsPlaying(); }

void CGuiServices::StopPlayback() { replay::CPlayback::Instance().Stop(); }

void CGuiServices::StartPlayback(const std::string& file)
{
    replay::CPlayback& playback = replay::CPlayback::Instance();
    if (playback.LoadEvents(misc::ToWide(file)))
        playback.Start();
}

void CGuiServices::DrawReplayIndicators()
{
    if (!m_renderer)
        return;
    replay::CPlayback::Instance().DrawIndicator(m_renderer);
    replay::CRecord::Instance().DrawIndicator(m_renderer);
}

void CGuiServices::SwitchAndUpdateWindow() { CWidgetManager::Instance().SwitchWindow(); }

void CGuiServices::DrawWindow()
{
    if (m_renderer)
        CWidgetManager::Instance().Draw(m_renderer);
}

void CGuiServices::ReleaseWindows() { CWidgetManager::Instance().Shutdown(); }

void CGuiServices::ReleaseMouseCapture() { CWidgetManager::Instance().ReleaseCapture(); }

void CGuiServices::HandleWindowMessage(const core::WindowMessage& m)
{
    CWidgetManager::Instance().HandleWindowMessage(m.window, m.message, m.wParam, m.lParam);
}

} // namespace kx::gui
