/*
 * Builds window, host and renderer in that order for one test, with a failed start shown by
 * Ready().
 */
#include "tests/support/PixelTestRenderer.h"

namespace kx::test {

CPixelTestRenderer::CPixelTestRenderer(int size) : m_window(size, size), m_host(m_window.Window())
{
    // m_ready stays false here, so the destructor skips EndScene.
    if (!m_window.Ready())
        return;
    m_renderer.SetHost(&m_host);
    m_renderer.SetSourceResolution(size, size);
    m_ready = m_renderer.InitWindow(false, true, uint32_t(size), uint32_t(size));
}

CPixelTestRenderer::~CPixelTestRenderer()
{
    if (m_ready && !m_renderer.IsDeviceLost())
        m_renderer.EndScene();
}

} // namespace kx::test
