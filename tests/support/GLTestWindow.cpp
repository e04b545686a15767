#include "tests/support/GLTestWindow.h"

#include "graphics/device/Direct3DDevice.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace kx::test {

using namespace platform;

CGLTestWindow::CGLTestWindow(int width, int height)
{
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The software rasteriser draws on the calling thread and keeps no shader cache: no driver threads
    // are left running when the leak checker stops the process at exit, and tests write nothing to $HOME.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // Video stays up for the whole process, the GL driver loaded with it: the leak checker at exit
    // can then name the driver's own allocations (an unloaded driver shows as an unknown module).
    static const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    if (!video) {
        m_error = SDL_GetError();
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    m_window = SDL_CreateWindow("kx test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m_window) {
        m_error = SDL_GetError();
        return;
    }
    graphics::CDirect3DDevice::SetApiFactory({});
    m_ready =
        graphics::CDirect3DDevice::Instance().CreateOrResetDevice(m_window, uint32_t(width), uint32_t(height), false);
    if (!m_ready)
        m_error = "the device could not be created (see the log)";
}

CGLTestWindow::~CGLTestWindow()
{
    graphics::CDirect3DDevice::Instance().Release(false);
    if (m_window)
        SDL_DestroyWindow(m_window);
}

IGraphicsDevice* CGLTestWindow::Device() const { return graphics::CDirect3DDevice::Instance().GetDevice(); }

uint32_t CGLTestWindow::BackBufferPixel(int x, int y) const
{
    IDeviceSurface* surface = nullptr;
    if (Failed(Device()->GetBackBuffer(0, 0, &surface)))
        return 0xDEADBEEF;
    LockedRect locked;
    uint32_t pixel = 0xDEADBEEF;
    if (!Failed(surface->LockRect(&locked, nullptr, Lock::ReadOnly))) {
        std::memcpy(&pixel, static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch + size_t(x) * 4, 4);
        surface->UnlockRect();
    }
    surface->Release();
    return pixel;
}

IDeviceTexture* CGLTestWindow::MakeTexture(int width, int height, const uint32_t* pixels, uint32_t usage) const
{
    IDeviceTexture* texture = nullptr;
    if (Failed(Device()->CreateTexture(uint32_t(width), uint32_t(height), 1, usage, Format::A8R8G8B8,
                                       usage ? Pool::Default : Pool::Managed, &texture)))
        return nullptr;
    LockedRect locked;
    if (pixels && !Failed(texture->LockRect(0, &locked, nullptr, Lock::Discard))) {
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch, pixels + size_t(y) * width,
                        size_t(width) * 4);
        texture->UnlockRect(0);
    }
    return texture;
}

} // namespace kx::test
