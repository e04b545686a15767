#pragma once
// The framework application's widget and replay services on this toolkit: the process-wide widget manager,
// recorder and player. A game's services derive from this class to get them.

#include "core/ApplicationServices.h"

namespace kx::graphics {
class CRenderer;
}

namespace kx::gui {

class CGuiServices : public core::CApplicationServices {
public:
    // The renderer the window and the replay indicators are drawn with; null draws nothing.
    void SetRenderer(graphics::CRenderer* renderer) { m_renderer = renderer; }
    graphics::CRenderer* GetRenderer() const { return m_renderer; }

    void RegisterStandardWidgets() override;
    void PlaybackTick() override;
    bool IsPlaybackPlaying() override;
    void StopPlayback() override;
    // Loads the file and starts it; a file that cannot be loaded starts nothing.
    void StartPlayback(const std::string& file) override;
    void DrawReplayIndicators() override;
    void SwitchAndUpdateWindow() override;
    void DrawWindow() override;
    void ReleaseWindows() override;
    void ReleaseMouseCapture() override;
    void HandleWindowMessage(const core::WindowMessage& message) override;

private:
    graphics::CRenderer* m_renderer = nullptr;
};

} // namespace kx::gui
