#include "tests/support/GLRendererHost.h"

#include <SDL.h>

namespace kx::test {

bool CGLRendererHost::GetClientSize(uint32_t& width, uint32_t& height)
{
    int x = 0, y = 0;
    SDL_GetWindowSize(m_window, &x, &y);
    width = uint32_t(x);
    height = uint32_t(y);
    return true;
}

} // namespace kx::test
