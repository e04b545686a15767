/*
 * Gives callers the OpenGL graphics API object, which answers questions about display modes and
 * limits and makes devices on SDL windows. A failed device creation leaves its message in a string
 * shared by the whole file, readable until a later creation replaces or clears it. Counting modes
 * needs SDL's video subsystem running, and the texture limit needs a current GL context.
 */
#include "platform/gl/GLGraphicsApi.h"

#include "core/diag/Logger.h"
#include "platform/gl/GLDevice.h"
#include "platform/gl/GLFunctions.h"

#include <SDL.h>

namespace kx::platform {

namespace {
// Devices are made on the main thread only.
std::string g_lastFailure;
} // namespace

IGraphicsApi* CreateGraphicsApi(uint32_t sdkVersion)
{
    if (sdkVersion != SdkVersion)
        return nullptr;
    return new gl::CGLGraphicsApi;
}

std::string LastDeviceFailure() { return g_lastFailure; }

namespace gl {

HResult CGLGraphicsApi::CreateDevice(uint32_t adapter, uint32_t, void* focusWindow, uint32_t,
                                     PresentParameters* parameters, IGraphicsDevice** device)
{
    *device = nullptr;
    if (adapter != DefaultAdapter || !focusWindow)
        return result::InvalidCall;
    auto* created = new CGLDevice(static_cast<SDL_Window*>(focusWindow), *parameters);
    if (!created->Valid()) {
        // Copied out before the Release below, because Error() returns a reference to a string
        // inside the device.
        g_lastFailure = "OpenGL context: " + created->Error();
        KX_LOG("graphics", diag::LogError, "%s", g_lastFailure.c_str());
        created->Release();
        return result::NotAvailable;
    }
    g_lastFailure.clear();
    m_device = created;
    *device = created;
    return result::Ok;
}

HResult CGLGraphicsApi::GetDeviceCaps(uint32_t adapter, uint32_t, DeviceCaps* caps)
{
    if (adapter != DefaultAdapter)
        return result::InvalidCall;
    // GL answers glGetIntegerv only with a current context, so without one the texture size is
    // reported as 0.
    if (SDL_GL_GetCurrentContext()) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        caps->maxTextureWidth = caps->maxTextureHeight = uint32_t(size);
    } else {
        caps->maxTextureWidth = caps->maxTextureHeight = 0;
    }
    // Shaders reach GL through cross-compiled GLSL; every shader model-2 source works.
    caps->pixelShaderVersion = PixelShaderVersion(2, 0);
    // The shift binds tighter than the or, giving 0xFFFE0200: major version 2 in the second byte,
    // minor 0 in the lowest.
    caps->vertexShaderVersion = 0xFFFE0000u | 2u << 8;
    return result::Ok;
}

uint32_t CGLGraphicsApi::GetAdapterModeCount(uint32_t adapter, uint32_t format)
{
    if (adapter != DefaultAdapter || format != Format::X8R8G8B8 || !SDL_WasInit(SDL_INIT_VIDEO))
        return 0;
    const int count = SDL_GetNumDisplayModes(0);
    // SDL reports an error as a negative count, which would turn into a huge number if cast
    // unchecked.
    return count > 0 ? uint32_t(count) : 0;
}

HResult CGLGraphicsApi::EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* mode)
{
    // The count is 0 for a wrong adapter, a wrong format or SDL video not started, so this one
    // test rejects those as well.
    if (index >= GetAdapterModeCount(adapter, format))
        return result::InvalidCall;
    SDL_DisplayMode sdl{};
    if (SDL_GetDisplayMode(0, int(index), &sdl) != 0)
        return result::InvalidCall;
    *mode = {uint32_t(sdl.w), uint32_t(sdl.h), uint32_t(sdl.refresh_rate), Format::X8R8G8B8};
    return result::Ok;
}

} // namespace gl
} // namespace kx::platform
