/*
 * Owns the graphics api object, the device made from it and the back-buffer surface in one shared
 * instance. CreateOrResetDevice makes the api object if it is missing, resets the existing device
 * or creates one, and then fetches the capabilities and the back buffer. The batcher's
 * InitDeviceStates has to follow, since a new or reset device has default states.
 */
#include "graphics/device/Direct3DDevice.h"

#include "core/diag/Logger.h"
#include "graphics/device/PixelShader.h"

namespace kx::graphics {

using namespace platform;

CDirect3DDevice& CDirect3DDevice::Instance()
{
    static CDirect3DDevice instance;
    return instance;
}

CDirect3DDevice::CDirect3DDevice() { CreateApi(); }

CDirect3DDevice::~CDirect3DDevice() { Release(false); }

void CDirect3DDevice::CreateApi()
{
    m_api =
        platform::DeviceRef<platform::IGraphicsApi>(m_factory ? m_factory(SdkVersion) : CreateGraphicsApi(SdkVersion));
}

void CDirect3DDevice::SetApiFactory(ApiFactory factory)
{
    CDirect3DDevice& self = Instance();
    // The device belongs to the old api object, so both go before the new factory is used.
    self.Release(false);
    self.m_factory = std::move(factory);
    self.CreateApi();
}

bool CDirect3DDevice::CreateOrResetDevice(void* window, uint32_t width, uint32_t height, bool fullscreen)
{
    if (!m_api)
        CreateApi();
    if (!m_api)
        return false;

    PresentParameters parameters;
    // Zero lets a windowed device take the size of the window's client area.
    parameters.backBufferWidth = fullscreen ? width : 0;
    parameters.backBufferHeight = fullscreen ? height : 0;
    parameters.backBufferFormat = Format::X8R8G8B8;
    parameters.backBufferCount = 1;
    parameters.swapEffect = SwapEffect::Discard;
    parameters.windowed = !fullscreen;
    parameters.presentationInterval = PresentInterval::Immediate;

    bool created = false;
    if (m_device) {
        // Reset fails while the back-buffer surface is still held, so Release(true) has to come
        // before this call.
        if (CheckResult(m_device->Reset(&parameters), "Reset D3D device", diag::LogError))
            return false;
    } else {
        const HResult hr = m_api->CreateDevice(DefaultAdapter, DeviceType::Hal, window,
                                               CreateFlags::SoftwareVertexProcessing, &parameters, m_device.Put());
        if (CheckResult(hr, "Create D3D device", diag::LogError))
            return false;
        // Pixel shaders outlive a reset, so only a newly created device needs RecreateAll.
        created = true;
    }

    // On failure here the device is kept, so the next call resets it instead of creating one.
    if (CheckResult(m_api->GetDeviceCaps(DefaultAdapter, DeviceType::Hal, &m_caps), "Get device capabilities",
                    diag::LogError))
        return false;

    m_device->GetRenderTarget(0, m_backBuffer.Put());
    // Shaders released with the old device come back on the new one; their owners need not load them again.
    if (created)
        CPixelShader::RecreateAll();
    return true;
}

void CDirect3DDevice::Release(bool keepDevice)
{
    m_backBuffer.Reset();
    if (keepDevice)
        return;
    m_device.Reset();
    m_api.Reset();
}

bool CDirect3DDevice::CheckResult(HResult hr, const char* what, int level)
{
    if (!Failed(hr))
        return false;
    KX_LOG("graphics", level, "%s failed, result: %x", what, static_cast<unsigned>(hr));
    return true;
}

} // namespace kx::graphics
