#pragma once
// The renderer's host for pixel tests: a CGLTestWindow's SDL window, whose size is the client size and the
// screen mode; viewport and mode changes are not needed there.

#include "graphics/Renderer.h"

#include <cstdint>

struct SDL_Window;

namespace kx::test {

class CGLRendererHost final : public graphics::IRendererHost {
public:
    explicit CGLRendererHost(SDL_Window* window) : m_window(window) {}
    void* GetWindowHandle() override { return m_window; }
    bool GetClientSize(uint32_t& width, uint32_t& height) override;
    void SetViewport(const misc::Rect<float>&, const misc::Vector<float>&) override {}
    void GetScreenMode(uint32_t& width, uint32_t& height) override { GetClientSize(width, height); }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}

private:
    SDL_Window* m_window;
};

// The pixel (0xRRGGBB) after flushing what the renderer batched; 0xDEADBEEF when it cannot be read.
uint32_t ReadBackPixel(graphics::CRenderer& renderer, int x, int y);

} // namespace kx::test
