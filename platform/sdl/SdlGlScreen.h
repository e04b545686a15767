#pragma once
// A minimal screen for the framework application on an OpenGL context of the SDL window: screen modes,
// the letterbox mapping of the design area, frames, and filled axis-aligned rectangles (scissored clears).
// The executable draws through it until the full renderer is plugged into the application.

#include "core/RendererPort.h"
#include "core/SystemIntegration.h"

#include <cstdint>
#include <vector>

namespace kx::platform {

class CSdlGlScreen : public core::CRendererPort {
public:
    CSdlGlScreen() = default;
    ~CSdlGlScreen() override;

    void EnumerateResolutions() override;
    std::vector<core::DisplayMode> GetAvailableResolutions() const override { return m_modes; }
    uint32_t GetWidth() const override { return m_width; }
    uint32_t GetHeight() const override { return m_height; }
    bool Is32BPP() const override { return m_is32Bit; }
    bool IsFullscreen() const override { return m_fullScreen; }
    void SetSourceResolution(uint32_t width, uint32_t height) override;
    void GetSourceResolution(uint32_t& width, uint32_t& height) const override;
    core::FloatRect GetActiveRect() const override;
    void GetScale(float& x, float& y) const override { x = m_scaleX, y = m_scaleY; }
    bool InitWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height) override;
    void PrepareWindowedSwitch(uint32_t width, uint32_t height) override {}
    void ReleaseDeviceResources(bool forReset) override;
    void RequestModeChange(bool is32Bit) override;
    void ApplyPendingModeChange() override;
    bool BeginScene() override;
    bool EndScene() override;
    void FillRect(const core::FloatRect& rect, uint32_t argb) override;

    // Keeps a copy of each finished frame (rows top to bottom, 0xAARRGGBB) for tests that read pixels back.
    void SetCaptureFrames(bool capture) { m_capture = capture; }
    const std::vector<uint32_t>& GetLastFrame() const { return m_lastFrame; }

private:
    bool InitGraphics();
    void ComputeLetterbox();

    core::CSystemIntegration* Integration() const;
    void* m_context = nullptr;
    std::vector<core::DisplayMode> m_modes;
    bool m_fullScreen = false;
    bool m_is32Bit = true;
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_sourceWidth = 0, m_sourceHeight = 0;
    float m_scaleX = 1, m_scaleY = 1, m_offsetX = 0, m_offsetY = 0;
    bool m_modeChangePending = false;
    bool m_pendingIs32Bit = true;
    bool m_inScene = false;
    bool m_capture = false;
    std::vector<uint32_t> m_lastFrame;
};

} // namespace kx::platform
