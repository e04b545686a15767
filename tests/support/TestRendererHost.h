#pragma once
// The renderer's host for pixel tests in a CGLTestWindow: a fixed square client area and screen mode, and the read-back
// of one back-buffer pixel through the renderer.

#include "graphics/Renderer.h"

#include <cstdint>

struct SDL_Window;

namespace kx::test {

class CTestRendererHost final : public graphics::IRendererHost {
public:
    CTestRendererHost(SDL_Window* window, int size) : m_window(window), m_size(uint32_t(size)) {}
    void* GetWindowHandle() override { return m_window; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override { return w = h = m_size, true; }
    void SetViewport(const misc::Rect<float>&, const misc::Vector<float>&) override {}
    void GetScreenMode(uint32_t& w, uint32_t& h) override { w = h = m_size; }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}

private:
    SDL_Window* m_window;
    uint32_t m_size;
};

// The pixel (0xRRGGBB) after flushing what the renderer batched; 0xDEADBEEF when it cannot be read.
uint32_t ReadBackPixel(graphics::CRenderer& renderer, int x, int y);

} // namespace kx::test
