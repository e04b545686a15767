/*
 * Copies the whole back buffer through the renderer and picks one pixel, counting row by row.
 */
#include "tests/support/TestRendererHost.h"

#include <vector>

namespace kx::test {

uint32_t ReadBackPixel(graphics::CRenderer& renderer, int x, int y)
{
    renderer.FlushBatch();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!renderer.GrabBackBuffer(pixels, w, h, misc::Rect<int>(0, 0, 0, 0)) || x >= w || y >= h)
        return 0xDEADBEEF;
    // The mask clears the top byte, so no real colour can equal 0xDEADBEEF.
    return pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF;
}

} // namespace kx::test
