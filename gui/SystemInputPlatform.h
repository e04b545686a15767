#pragma once
// The widget toolkit's input platform over the application's platform layer.

#include "gui/InputPlatform.h"

#include <functional>

namespace kx::core {
class CSystemIntegration;
}

namespace kx::gui {

class CSystemInputPlatform : public IInputPlatform {
public:
    // isFullScreen tells whether the renderer currently shows the game in full screen.
    CSystemInputPlatform(core::CSystemIntegration& system, std::function<bool()> isFullScreen);

    void CaptureMouse(bool capture) override;
    int GetKeyboardModifiers() const override;
    void ScreenToClient(misc::Vector<int>& point) const override;
    void ClientToScreen(misc::Vector<int>& point) const override;
    void SetCursorPos(const misc::Vector<int>& screenPoint) override;
    bool IsFullScreen() const override;
    // One mechanism under both names: the platform layer's nested loop.
    void RunModalLoop() override;
    void EndModalLoop() override;
    void SetCursorManagerPos(const misc::Vector<int>& designPos) override;
    void UpdateCursorManager() override;

private:
    core::CSystemIntegration& m_system;
    std::function<bool()> m_isFullScreen;
};

} // namespace kx::gui
