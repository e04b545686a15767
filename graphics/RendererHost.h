#pragma once
// What the renderer needs of the application around it: the platform window, the widget manager's view of the
// screen, and the application's screen-mode change.

#include "core/misc/Rect.h"
#include "core/misc/Vector.h"

#include <cstdint>

namespace kx::graphics {

class IRendererHost {
public:
    virtual void* GetWindowHandle() = 0;
    // False when there is no window yet.
    virtual bool GetClientSize(uint32_t& width, uint32_t& height) = 0;
    virtual void SetViewport(const misc::Rect<float>& activeRect, const misc::Vector<float>& scale) = 0;
    virtual void GetScreenMode(uint32_t& width, uint32_t& height) = 0;
    virtual void ChangeScreenMode(bool fullscreen, bool is32Bit, uint32_t width, uint32_t height) = 0;

protected:
    ~IRendererHost() = default;
};

} // namespace kx::graphics
