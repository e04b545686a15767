/*
 * Builds a renderer whose device comes from the recording api, with a small host that reports one
 * fixed size. The factory must be installed before InitWindow starts the renderer, and teardown
 * destroys the renderer while its host still exists.
 */
#include "tests/support/RendererOnRecordingDevice.h"

#include "graphics/device/Direct3DDevice.h"

namespace kx::test {

class CRendererOnRecordingDevice::Host final : public graphics::IRendererHost {
public:
    Host(uint32_t width, uint32_t height, ViewportHook viewport)
        : m_width(width), m_height(height), m_viewport(std::move(viewport))
    {
    }
    // Any non-null address serves as the handle here; it is not a real window.
    void* GetWindowHandle() override { return this; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override
    {
        w = m_width, h = m_height;
        return true;
    }
    void SetViewport(const misc::Rect<float>& active, const misc::Vector<float>& scale) override
    {
        if (m_viewport)
            m_viewport(active, scale);
    }
    void GetScreenMode(uint32_t& w, uint32_t& h) override { w = m_width, h = m_height; }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}

private:
    uint32_t m_width, m_height;
    ViewportHook m_viewport;
};

CRendererOnRecordingDevice::CRendererOnRecordingDevice(uint32_t width, uint32_t height, ViewportHook viewport)
    : m_host(std::make_unique<Host>(width, height, std::move(viewport)))
{
    // The factory captures this object, so the destructor has to remove it before the object goes
    // away. Each call overwrites api with the newest one.
    graphics::CDirect3DDevice::SetApiFactory([this](uint32_t) {
        api = new CRecordingGraphicsApi;
        return api;
    });
    renderer = std::make_unique<graphics::CRenderer>();
    renderer->SetHost(m_host.get());
    renderer->SetSourceResolution(width, height);
    ok = renderer->InitWindow(false, true, width, height);
}

CRendererOnRecordingDevice::~CRendererOnRecordingDevice()
{
    renderer.reset();
    graphics::CDirect3DDevice::SetApiFactory({});
    graphics::CDirect3DDevice::Instance().Release(false);
}

} // namespace kx::test
