/*
 * Draws solid rectangles into the application's SDL window through an OpenGL context, mapping
 * design coordinates to back-buffer pixels. InitWindow stores the requested mode and InitGraphics
 * creates the context and refreshes the letterbox; BeginScene retries that setup if the context is
 * missing. Rectangles count only between a successful BeginScene and EndScene, which presents the
 * frame. The window is looked up through the application each time and is not owned here, while
 * the context is.
 */
#include "platform/sdl/SdlGlScreen.h"

#include "core/Application.h"
#include "core/Logger.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>

namespace kx::platform {

core::CSystemIntegration* CSdlGlScreen::Integration() const
{
    // The screen belongs to the application and draws into the application's window.
    core::CApplication* app = core::CApplication::Instance();
    // Null while no application exists, so callers check the result before using it.
    return app ? app->GetSystemIntegration() : nullptr;
}

CSdlGlScreen::~CSdlGlScreen()
{
    ReleaseDeviceResources(false);
}

void CSdlGlScreen::EnumerateResolutions()
{
    // An SDL error gives a negative count, which leaves the list empty. Modes that differ only in
    // refresh rate appear as repeated sizes.
    m_modes.clear();
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode {};
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            m_modes.push_back({static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h), true});
    }
}

void CSdlGlScreen::SetSourceResolution(uint32_t width, uint32_t height)
{
    m_sourceWidth = width;
    m_sourceHeight = height;
    ComputeLetterbox();
}

void CSdlGlScreen::GetSourceResolution(uint32_t& width, uint32_t& height) const
{
    width = m_sourceWidth;
    height = m_sourceHeight;
}

core::FloatRect CSdlGlScreen::GetActiveRect() const
{
    return {m_offsetX, m_offsetY, static_cast<float>(m_width) - 2 * m_offsetX,
            static_cast<float>(m_height) - 2 * m_offsetY};
}

// Fits the source area into the window with its aspect ratio kept and equal bars on two sides. A
// source of 800x600 in 1920x1080 has ratios 1.333 and 1.778, so the used width is 1080 * 1.333 =
// 1440, the side offset 240 and both scales 1.8. A zero size, or equal sizes, leaves scale 1 and
// offset 0; ratios within 0.001 stretch to fill without bars.
void CSdlGlScreen::ComputeLetterbox()
{
    m_scaleX = m_scaleY = 1;
    m_offsetX = m_offsetY = 0;
    float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const float sw = static_cast<float>(m_sourceWidth), sh = static_cast<float>(m_sourceHeight);
    if (m_sourceWidth == 0 || m_sourceHeight == 0 || (m_sourceWidth == m_width && m_sourceHeight == m_height) ||
        m_width == 0 || m_height == 0)
        return;
    const float a = sw / sh;
    const float b = w / h;
    if (b - a > 0.001f) {
        const float used = std::trunc(h * a);
        m_offsetX = (w - used) / 2;
        w = used;
    } else if (a - b > 0.001f) {
        const float used = std::trunc(w / a);
        m_offsetY = (h - used) / 2;
        h = used;
    }
    m_scaleX = w / sw;
    m_scaleY = h / sh;
}

bool CSdlGlScreen::InitWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height)
{
    // Without a context the same mode is not a reason to skip, so a failed creation can be
    // repeated.
    if (m_context && fullScreen == m_fullScreen && is32Bit == m_is32Bit && width == m_width && height == m_height)
        return true;
    m_fullScreen = fullScreen;
    m_is32Bit = is32Bit;
    m_width = width;
    m_height = height;
    return InitGraphics();
}

bool CSdlGlScreen::InitGraphics()
{
    auto* window = static_cast<SDL_Window*>(Integration() ? Integration()->GetNativeWindow() : nullptr);
    if (!window)
        return false;
    // A windowed screen takes its size from the real client area, overriding what InitWindow was
    // asked for.
    if (!m_fullScreen) {
        core::IntRect client;
        Integration()->GetClientRect(client);
        m_width = static_cast<uint32_t>(client.width);
        m_height = static_cast<uint32_t>(client.height);
    }
    if (!m_context) {
        m_context = SDL_GL_CreateContext(window);
        if (!m_context) {
            KX_LOG("renderer", diag::LogError, "no OpenGL context: %s", SDL_GetError());
            return true; // the next frame tries again
        }
        // Swaps do not wait for the vertical retrace, so frame pacing is left to the caller.
        SDL_GL_SetSwapInterval(0);
    }
    ComputeLetterbox();
    return true;
}

void CSdlGlScreen::ReleaseDeviceResources(bool forReset)
{
    // A reset keeps the context; only a full release deletes it.
    if (forReset || !m_context)
        return;
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
}

void CSdlGlScreen::RequestModeChange(bool is32Bit)
{
    m_modeChangePending = true;
    m_pendingIs32Bit = is32Bit;
}

void CSdlGlScreen::ApplyPendingModeChange()
{
    // In full screen the request stays pending and is applied by the first call after the return
    // to a window.
    if (!m_modeChangePending || m_fullScreen)
        return;
    // Cleared before the mode change, so a nested call finds nothing to do.
    m_modeChangePending = false;
    if (core::CApplication* app = core::CApplication::Instance()) {
        uint32_t width = 0, height = 0;
        app->GetScreenMode(width, height);
        app->ChangeScreenMode(false, m_pendingIs32Bit, width, height);
    }
}

bool CSdlGlScreen::BeginScene()
{
    if (!m_context && !InitGraphics())
        return false;
    // InitGraphics also returns true when context creation failed, hence this second check.
    if (!m_context)
        return false;
    auto* window = static_cast<SDL_Window*>(Integration() ? Integration()->GetNativeWindow() : nullptr);
    if (!window || SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(m_context)) != 0)
        return false;
    glViewport(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    m_inScene = true;
    return true;
}

void CSdlGlScreen::FillRect(const core::FloatRect& rect, uint32_t argb)
{
    if (!m_inScene)
        return;
    // Design to back-buffer pixels, then to GL's bottom-up rows.
    const float left = std::clamp(rect.x * m_scaleX + m_offsetX, 0.0f, static_cast<float>(m_width));
    const float right = std::clamp((rect.x + rect.width) * m_scaleX + m_offsetX, 0.0f, static_cast<float>(m_width));
    const float top = std::clamp(rect.y * m_scaleY + m_offsetY, 0.0f, static_cast<float>(m_height));
    const float bottom = std::clamp((rect.y + rect.height) * m_scaleY + m_offsetY, 0.0f, static_cast<float>(m_height));
    const auto x0 = static_cast<GLint>(std::lround(left)), x1 = static_cast<GLint>(std::lround(right));
    const auto y0 = static_cast<GLint>(std::lround(top)), y1 = static_cast<GLint>(std::lround(bottom));
    // Rectangles outside the window clamp to nothing and end here, as do those that round to less
    // than a pixel.
    if (x1 <= x0 || y1 <= y0)
        return;
    glEnable(GL_SCISSOR_TEST);
    // In the 800x600 example at 1920x1080, a rectangle at 100,0 sized 200x100 covers x 420-780 and
    // y 0-180, so the scissor starts at row 1080 - 180 = 900.
    glScissor(x0, static_cast<GLint>(m_height) - y1, x1 - x0, y1 - y0);
    glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                 ((argb >> 24) & 0xFF) / 255.0f);
    // A clear obeys the scissor box but does not blend: the alpha is stored, not mixed with what
    // lies below.
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

bool CSdlGlScreen::EndScene()
{
    if (!m_inScene)
        return true;
    m_inScene = false;
    // The pixels must be read before the swap, after which the back buffer's content is undefined.
    if (m_capture && m_width && m_height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(m_width) * m_height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        m_lastFrame.assign(rgba.size() / 4, 0);
        for (uint32_t row = 0; row < m_height; ++row) {
            // GL returns the bottom row first, so output row 0 reads source row m_height - 1.
            const uint8_t* src = rgba.data() + static_cast<size_t>(m_height - 1 - row) * m_width * 4;
            for (uint32_t col = 0; col < m_width; ++col, src += 4)
                m_lastFrame[static_cast<size_t>(row) * m_width + col] =
                    0xFF000000u | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
        }
    }
    if (core::CSystemIntegration* integration = Integration())
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(integration->GetNativeWindow()));
    return true;
}

} // namespace kx::platform
