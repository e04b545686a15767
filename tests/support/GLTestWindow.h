#pragma once
// A hidden SDL window with the real OpenGL device behind the device wrapper, for pixel tests.
// Uses SDL's offscreen driver when no X display is present.

#include "platform/GraphicsDevice.h"

#include <cstdint>

struct SDL_Window;

namespace kx::test {

class CGLTestWindow {
public:
    CGLTestWindow(int width, int height);
    ~CGLTestWindow();
    CGLTestWindow(const CGLTestWindow&) = delete;
    CGLTestWindow& operator=(const CGLTestWindow&) = delete;

    // The device was created; when false, Error() says why.
    bool Ready() const { return m_ready; }
    const char* Error() const { return m_error; }
    SDL_Window* Window() const { return m_window; }
    platform::IGraphicsDevice* Device() const;

    // The back buffer's pixel (0xAARRGGBB, alpha undefined) read back now.
    uint32_t BackBufferPixel(int x, int y) const;
    // A texture of width x height A8R8G8B8 pixels, rows from the top; the caller releases it.
    platform::IDeviceTexture* MakeTexture(int width, int height, const uint32_t* pixels, uint32_t usage = 0) const;

private:
    SDL_Window* m_window = nullptr;
    bool m_ready = false;
    const char* m_error = "";
};

} // namespace kx::test
