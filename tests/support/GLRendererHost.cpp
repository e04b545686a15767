/*
 * Gives a renderer its window's size and reads single drawn pixels back for tests.
 */
#include "tests/support/GLRendererHost.h"

#include <SDL.h>

#include <vector>

namespace kx::test {

bool CGLRendererHost::GetClientSize(uint32_t& width, uint32_t& height)
{
    int x = 0, y = 0;
    SDL_GetWindowSize(m_window, &x, &y);
    width = uint32_t(x);
    height = uint32_t(y);
    return true;
}

uint32_t ReadBackPixel(graphics::CRenderer& renderer, int x, int y)
{
    renderer.FlushBatch();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!renderer.GrabBackBuffer(pixels, w, h, misc::Rect<int>(0, 0, 0, 0)) || x >= w || y >= h)
        return 0xDEADBEEF;
    // Pixels lie row by row, w to a row; the mask drops the top byte, so 0xFF123456 gives
    // 0x123456.
    return pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF;
}

} // namespace kx::test
