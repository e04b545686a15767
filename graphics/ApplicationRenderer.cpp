/*
 * Bridges the application and the 2D renderer in both directions. Calls from the application side
 * go on to the owned m_renderer with types converted, while the renderer, given this object as its
 * host, asks back for the window handle, client size and screen mode. Those answers come from the
 * application singleton and its system integration, each tested for null because either may be
 * absent. InitWindow uses both directions in one call: the renderer's InitGraphics fetches the
 * window handle from here before it creates the device.
 */
#include "graphics/ApplicationRenderer.h"

#include "core/Application.h"
#include "core/SystemIntegration.h"

namespace kx::graphics {

CApplicationRenderer::CApplicationRenderer() { m_renderer.SetHost(this); }

std::vector<core::DisplayMode> CApplicationRenderer::GetAvailableResolutions() const
{
    // The renderer copies out a stored list and does not query the device here, so the result is
    // empty until its EnumerateResolutions has run.
    std::vector<Resolution> modes;
    m_renderer.GetAvailableResolutions(modes);
    std::vector<core::DisplayMode> out;
    out.reserve(modes.size());
    for (const Resolution& r : modes) {
        out.push_back({r.Width, r.Height, r.Bpp32});
    }
    return out;
}

void CApplicationRenderer::SetSourceResolution(uint32_t width, uint32_t height)
{
    // A value above the int range turns negative here, and the renderer then clamps it to 0.
    m_renderer.SetSourceResolution(int(width), int(height));
}

void CApplicationRenderer::GetSourceResolution(uint32_t& width, uint32_t& height) const
{
    const misc::Vector<int> size = m_renderer.GetSourceResolution();
    width = uint32_t(size.X);
    height = uint32_t(size.Y);
}

core::FloatRect CApplicationRenderer::GetActiveRect() const
{
    const misc::Rect<float> r = m_renderer.GetActiveRect();
    return {r.X, r.Y, r.Width, r.Height};
}

void CApplicationRenderer::GetScale(float& x, float& y) const
{
    x = m_renderer.GetScale().X;
    y = m_renderer.GetScale().Y;
}

bool CApplicationRenderer::InitWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height)
{
    return m_renderer.InitWindow(fullScreen, is32Bit, width, height);
}

void CApplicationRenderer::PrepareWindowedSwitch(uint32_t, uint32_t)
{
    // Leaving full screen: what a reset invalidates goes now; the window's mode change then resets the device.
    m_renderer.ReleaseDeviceResources(true);
}

void CApplicationRenderer::FillRect(const core::FloatRect& rect, uint32_t argb)
{
    // The channels are unpacked from the top byte down: 0x80FF0000 gives 128, 255, 0, 0 for alpha,
    // red, green and blue.
    const Color color(int(argb >> 24 & 0xFF), int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF));
    m_renderer.RenderFilledPoly4(misc::Poly4FromRect({rect.x, rect.y, rect.width, rect.height}), color);
}

void* CApplicationRenderer::GetWindowHandle()
{
    core::CApplication* app = core::CApplication::Instance();
    core::CSystemIntegration* system = app ? app->GetSystemIntegration() : nullptr;
    return system ? system->GetNativeWindow() : nullptr;
}

bool CApplicationRenderer::GetClientSize(uint32_t& width, uint32_t& height)
{
    core::CApplication* app = core::CApplication::Instance();
    core::CSystemIntegration* system = app ? app->GetSystemIntegration() : nullptr;
    if (!system || !system->GetNativeWindow()) {
        // The outputs stay untouched on failure, which lets CRenderer::UpdateWindowInfo keep its
        // last known size.
        return false;
    }
    core::IntRect client;
    system->GetClientRect(client);
    // A negative extent would wrap to a huge unsigned size, so it becomes 0.
    width = uint32_t(client.width > 0 ? client.width : 0);
    height = uint32_t(client.height > 0 ? client.height : 0);
    return true;
}

void CApplicationRenderer::SetViewport(const misc::Rect<float>&, const misc::Vector<float>&)
{
    // The application reads the active rectangle and scale from this port when it converts input positions,
    // so there is nothing to push.
}

void CApplicationRenderer::GetScreenMode(uint32_t& width, uint32_t& height)
{
    // Without an application the caller gets 0 by 0 rather than uninitialised values.
    width = height = 0;
    if (core::CApplication* app = core::CApplication::Instance()) {
        app->GetScreenMode(width, height);
    }
}

void CApplicationRenderer::ChangeScreenMode(bool fullscreen, bool is32Bit, uint32_t width, uint32_t height)
{
    if (core::CApplication* app = core::CApplication::Instance()) {
        app->ChangeScreenMode(fullscreen, is32Bit, width, height);
    }
}

} // namespace kx::graphics
