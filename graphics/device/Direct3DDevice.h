#pragma once
// The process-wide device wrapper: the graphics api object, the device, its capabilities and the
// back-buffer surface, device creation and reset, and the one reporter of failed device calls.

#include "platform/DeviceRef.h"
#include "platform/GraphicsApi.h"

#include <functional>

namespace kx::graphics {

class CDirect3DDevice {
public:
    using ApiFactory = std::function<platform::IGraphicsApi*(uint32_t sdkVersion)>;

    static CDirect3DDevice& Instance();

    // Replaces how the api object is made (tests hand in a recording api) after a full release;
    // an empty factory restores the platform's own.
    static void SetApiFactory(ApiFactory factory);

    // window is the platform window (SDL_Window*).
    bool CreateOrResetDevice(void* window, uint32_t width, uint32_t height, bool fullscreen);
    // Releases the back-buffer surface; unless keepDevice, also the device and the api object.
    void Release(bool keepDevice);

    platform::IGraphicsDevice* GetDevice() const { return m_device.Get(); }
    platform::IGraphicsApi* GetDirect3D() const { return m_api.Get(); }
    const platform::DeviceCaps& GetCaps() const { return m_caps; }
    platform::IDeviceSurface* GetBackBuffer() const { return m_backBuffer.Get(); }

    // Logs "%s failed, result: %x" on "graphics" at level for a failure; true when failed.
    static bool CheckResult(platform::HResult hr, const char* what, int level);

private:
    CDirect3DDevice();
    ~CDirect3DDevice();
    CDirect3DDevice(const CDirect3DDevice&) = delete;
    CDirect3DDevice& operator=(const CDirect3DDevice&) = delete;
    void CreateApi();

    platform::DeviceRef<platform::IGraphicsApi> m_api;
    platform::DeviceRef<platform::IGraphicsDevice> m_device;
    platform::DeviceCaps m_caps;
    platform::DeviceRef<platform::IDeviceSurface> m_backBuffer;
    ApiFactory m_factory;
};

} // namespace kx::graphics
