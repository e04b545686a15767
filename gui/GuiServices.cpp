#include "gui/GuiServices.h"

#include "core/text/TextConversion.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"

namespace kx::gui {

void CGuiServices::RegisterStandardWidgets() { gui::RegisterStandardWidgets(); }

void CGuiServices::PlaybackTick()
{
    // The player steps the game's clock while it plays (CPlayback::Start): an update that took seconds moves the game
    // no further than the input, and input the recording gave in quick succession (three misses that lock the
    // cursor) lands as close in the game's time.
    replay::CPlayback::Instance().Tick(CWidgetManager::Instance());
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
