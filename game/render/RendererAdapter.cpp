/*
 * Joins the renderer to the framework application in both directions. Calls from the application
 * are passed to the owned renderer, with sizes, rectangles and colours converted between the two
 * sides' types. Calls from the renderer, its host requests, are answered from the application
 * singleton and its system integration, or handed on to the widget manager. Both singleton lookups
 * may give null, and each host method has its own answer for that case.
 */
#include "game/render/RendererAdapter.h"

#include "gui/WidgetManager.h"

#include "core/Application.h"
#include "core/misc/Poly.h"

namespace game {

namespace {

// Looked up at every call rather than stored, so the result follows the application as it comes
// and goes. Null means there is no application or it has no integration.
kx::core::CSystemIntegration* Integration()
{
    kx::core::CApplication* app = kx::core::CApplication::Instance();
    return app ? app->GetSystemIntegration() : nullptr;
}

} // namespace

// The renderer gets its host here, before a caller can reach it through the adapter.
CRendererAdapter::CRendererAdapter() { m_renderer.SetHost(this); }

std::vector<kx::core::ScreenMode> CRendererAdapter::GetAvailableResolutions() const
{
    std::vector<kx::graphics::Resolution> listed;
    m_renderer.GetAvailableResolutions(listed);
    std::vector<kx::core::ScreenMode> modes;
    modes.reserve(listed.size());
    // Copied field by field because the application has its own mode type; the renderer's order is
    // kept.
    for (const kx::graphics::Resolution& r : listed)
        modes.push_back({r.Width, r.Height, r.Bpp32});
    return modes;
}

void CRendererAdapter::SetSourceResolution(uint32_t width, uint32_t height)
{
    m_renderer.SetSourceResolution(static_cast<int>(width), static_cast<int>(height));
}

void CRendererAdapter::GetSourceResolution(uint32_t& width, uint32_t& height) const
{
    const kx::misc::Vector<int> source = m_renderer.GetSourceResolution();
    width = static_cast<uint32_t>(source.X);
    height = static_cast<uint32_t>(source.Y);
}

kx::misc::FloatRect CRendererAdapter::GetActiveRect() const { return m_renderer.GetActiveRect(); }

void CRendererAdapter::GetScale(float& x, float& y) const
{
    const kx::misc::Vector<float> scale = m_renderer.GetScale();
    x = scale.X;
    y = scale.Y;
}

bool CRendererAdapter::InitWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height)
{
    return m_renderer.InitWindow(fullScreen, is32Bit, width, height);
}

void CRendererAdapter::PrepareWindowedSwitch(uint32_t, uint32_t)
{
    // The device's resources go as for a reset; the mode change that follows re-creates the device for the
    // window (InitWindow) at the windowed size.
    m_renderer.ReleaseDeviceResources(true);
}

void CRendererAdapter::FillRect(const kx::misc::FloatRect& rect, uint32_t argb)
{
    // Splits the packed value from the top byte down, alpha first: 0x80FF4000 becomes 128, 255,
    // 64, 0. The mask keeps each part within 0 to 255.
    const kx::graphics::Color color(static_cast<int>(argb >> 24 & 0xFF), static_cast<int>(argb >> 16 & 0xFF),
                                    static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF));
    m_renderer.RenderFilledPoly4(kx::misc::Poly4FromRect(rect), color);
}

void* CRendererAdapter::GetWindowHandle()
{
    kx::core::CSystemIntegration* integration = Integration();
    return integration ? integration->GetNativeWindow() : nullptr;
}

bool CRendererAdapter::GetClientSize(uint32_t& width, uint32_t& height)
{
    kx::core::CSystemIntegration* integration = Integration();
    // Without a native window the result is false and width and height keep the caller's values,
    // so they mean something only after true.
    if (!integration || !integration->GetNativeWindow())
        return false;
    kx::misc::Rect<int> client;
    integration->GetClientRect(client);
    width = static_cast<uint32_t>(client.Width);
    height = static_cast<uint32_t>(client.Height);
    return true;
}

void CRendererAdapter::SetViewport(const kx::misc::Rect<float>& activeRect, const kx::misc::Vector<float>& scale)
{
    // Mouse positions reach the widgets in design coordinates through this rectangle and scale.
    kx::gui::CWidgetManager::Instance().SetViewport(activeRect, scale);
    // The full-screen state is passed on together with the rectangle, so the widget manager gets
    // both at each viewport change.
    kx::gui::CWidgetManager::Instance().SetFullScreen(m_renderer.IsFullscreen());
}

void CRendererAdapter::GetScreenMode(uint32_t& width, uint32_t& height)
{
    // Zeroed first so that the caller reads 0 x 0, not leftover values, when there is no
    // application to ask.
    width = height = 0;
    if (kx::core::CApplication* app = kx::core::CApplication::Instance())
        app->GetScreenMode(width, height);
}

void CRendererAdapter::ChangeScreenMode(bool fullscreen, bool is32Bit, uint32_t width, uint32_t height)
{
    // Without an application the request is dropped, and the caller is not told.
    if (kx::core::CApplication* app = kx::core::CApplication::Instance())
        app->ChangeScreenMode(fullscreen, is32Bit, width, height);
}

} // namespace game
