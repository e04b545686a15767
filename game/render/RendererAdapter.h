/*
 * Declares one object that stands between the application and the renderer and implements an
 * interface for each. The application drives the renderer through the port half, while the
 * renderer asks for its window, client size and mode changes through the host half. Most port
 * methods forward straight to the single renderer held here, so the adapter keeps no screen state
 * of its own.
 */
#pragma once
// The renderer as the framework application drives it, and the application and window as the renderer sees
// them.

#include "core/RendererPort.h"
#include "graphics/Renderer.h"

namespace game {

class CRendererAdapter : public kx::core::CRendererPort, public kx::graphics::IRendererHost {
public:
    CRendererAdapter();
    ~CRendererAdapter() override = default;

    // The reference points into this object, so it is valid only as long as the adapter lives.
    kx::graphics::CRenderer& Renderer() { return m_renderer; }

    // kx::core::CRendererPort
    void EnumerateResolutions() override { m_renderer.EnumerateResolutions(); }
    std::vector<kx::core::ScreenMode> GetAvailableResolutions() const override;
    uint32_t GetWidth() const override { return m_renderer.GetWidth(); }
    uint32_t GetHeight() const override { return m_renderer.GetHeight(); }
    bool Is32BPP() const override { return m_renderer.Is32BPP(); }
    bool IsFullscreen() const override { return m_renderer.IsFullscreen(); }
    void SetKeepAspect(bool keep) override { m_renderer.SetKeepAspect(keep); }
    bool GetKeepAspect() const override { return m_renderer.GetKeepAspect(); }
    void SetSourceResolution(uint32_t width, uint32_t height) override;
    void GetSourceResolution(uint32_t& width, uint32_t& height) const override;
    kx::misc::FloatRect GetActiveRect() const override;
    void GetScale(float& x, float& y) const override;
    bool InitWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height) override;
    void PrepareWindowedSwitch(uint32_t width, uint32_t height) override;
    void ReleaseDeviceResources(bool forReset) override { m_renderer.ReleaseDeviceResources(forReset); }
    void RequestModeChange(bool is32Bit) override { m_renderer.RequestModeChange(is32Bit); }
    void ApplyPendingModeChange() override { m_renderer.ApplyPendingModeChange(); }
    bool BeginScene() override { return m_renderer.BeginScene(); }
    bool EndScene() override { return m_renderer.EndScene(); }
    void FillRect(const kx::misc::FloatRect& rect, uint32_t argb) override;
    // Gives the same object as Renderer(), for callers that hold only the port. The adapter keeps
    // ownership, so the pointer must not be deleted.
    kx::graphics::CRenderer* GetGraphicsRenderer() override { return &m_renderer; }

    // kx::graphics::IRendererHost
    void* GetWindowHandle() override;
    bool GetClientSize(uint32_t& width, uint32_t& height) override;
    void SetViewport(const kx::misc::Rect<float>& activeRect, const kx::misc::Vector<float>& scale) override;
    void GetScreenMode(uint32_t& width, uint32_t& height) override;
    void ChangeScreenMode(bool fullscreen, bool is32Bit, uint32_t width, uint32_t height) override;

private:
    // Held by value: it is built before the constructor body, which can therefore set the host at
    // once, and it is destroyed with the adapter.
    kx::graphics::CRenderer m_renderer;
};

} // namespace game
