#pragma once
// What the framework application asks of the renderer. The core area sits below graphics, so the
// application reaches the renderer through this interface; the executable plugs the renderer in.

#include "core/ScreenMode.h"
#include "core/misc/Rect.h"

#include <cstdint>
#include <vector>

namespace kx::graphics {
class CRenderer;
}

namespace kx::core {

class CRendererPort {
public:
    virtual ~CRendererPort() = default;

    virtual void EnumerateResolutions() = 0;
    virtual std::vector<ScreenMode> GetAvailableResolutions() const = 0;

    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual bool Is32BPP() const = 0;
    virtual bool IsFullscreen() const = 0;
    // Letterboxing: whether the design picture keeps its aspect ratio on the back buffer.
    virtual void SetKeepAspect(bool keep) = 0;
    virtual bool GetKeepAspect() const = 0;

    virtual void SetSourceResolution(uint32_t width, uint32_t height) = 0;
    virtual void GetSourceResolution(uint32_t& width, uint32_t& height) const = 0;
    // Back-buffer area showing the design picture, and design-to-pixel scale (the letterbox).
    virtual misc::FloatRect GetActiveRect() const = 0;
    virtual void GetScale(float& x, float& y) const = 0;

    virtual bool InitWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height) = 0;
    // Before a switch from full screen to a window: device resources marked lost, the device re-created for
    // the window in windowed mode at the given size.
    virtual void PrepareWindowedSwitch(uint32_t width, uint32_t height) = 0;
    virtual void ReleaseDeviceResources(bool forReset) = 0;

    virtual void RequestModeChange(bool is32Bit) = 0;
    virtual void ApplyPendingModeChange() = 0;

    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    // A filled rectangle in design coordinates, colour packed as alpha << 24 | red << 16 | green << 8 | blue.
    virtual void FillRect(const misc::FloatRect& rect, uint32_t argb) = 0;

    // The graphics renderer behind this port, for scripts; null when the port draws through something else.
    virtual graphics::CRenderer* GetGraphicsRenderer() { return nullptr; }
};

} // namespace kx::core
