#pragma once
// A renderer on a square CGLTestWindow whose source resolution is the window's size, for pixel tests of what the
// engine draws: one object per test instead of the window, host and renderer set up by hand.

#include "graphics/Renderer.h"
#include "tests/support/GLRendererHost.h"
#include "tests/support/GLTestWindow.h"

#include <memory>

namespace kx::test {

class CPixelTestRenderer {
public:
    explicit CPixelTestRenderer(int size);
    ~CPixelTestRenderer();
    CPixelTestRenderer(const CPixelTestRenderer&) = delete;
    CPixelTestRenderer& operator=(const CPixelTestRenderer&) = delete;

    // The window and the device exist and the renderer's window is initialised; Error() says why not.
    bool Ready() const { return m_ready; }
    const char* Error() const { return m_window.Error(); }
    graphics::CRenderer& Renderer() { return m_renderer; }
    // The pixel (0xRRGGBB) after flushing what was batched.
    uint32_t Pixel(int x, int y) { return ReadBackPixel(m_renderer, x, y); }

private:
    CGLTestWindow m_window;
    CGLRendererHost m_host;
    graphics::CRenderer m_renderer;
    bool m_ready = false;
};

} // namespace kx::test
