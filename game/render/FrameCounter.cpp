/*
 * Counts drawn frames and prints the total of the last finished window of just over a second. Draw
 * needs a font before it counts anything, and the number shown stays 0 until the first window
 * closes.
 */
#include "game/render/FrameCounter.h"

#include "core/settings/SettingsGroup.h"
#include "core/time/TimeManager.h"
#include "core/time/Timer.h"
#include "graphics/Renderer.h"
#include "graphics/text/FontManager.h"

#include <cstdio>
#include <string>

namespace game {

void CFrameCounter::Configure(const kx::core::CSettingsGroup& settings)
{
    bool enabled = false;
    settings.ReadValue("show_fps", enabled);
    m_enabled = enabled;
    std::string font;
    if (m_enabled && settings.ReadValue("show_fps_font", font) && !font.empty())
        m_fontName = kx::String<char, 88>(std::string_view(font));
}

void CFrameCounter::Draw(kx::graphics::CRenderer& renderer)
{
    if (!m_font) {
        m_font = kx::core::CFontManager::Instance().GetItem(m_fontName.c_str());
        if (!m_font)
            return;
    }
    ++m_count;
    if (!m_timer) {
        m_timer = kx::core::CTimeManager::Instance().AttachTimer();
        m_windowStart = m_timer->GetTime();
    } else if (m_timer->GetTime() - m_windowStart > 1000) {
        // The frame that closes a window is counted in it. A difference of exactly 1000 keeps the
        // window open; 1001 closes it.
        m_shown = m_count;
        m_count = 0;
        m_windowStart = m_timer->GetTime();
    }
    char16_t text[256];
    char narrow[256];
    const int n = std::snprintf(narrow, sizeof narrow, "%d", m_shown);
    // Runs up to n itself so that the terminating zero is copied too: for 60, n is 2 and three
    // characters are widened.
    for (int i = 0; i <= n; ++i)
        text[i] = char16_t(narrow[i]);
    // Left and top aligned at the design origin, opaque white on nothing.
    renderer.RenderString(m_font, text, 0, 0, 2, 2, 1.0f, kx::graphics::Color(255, 255, 255, 255),
                          kx::graphics::Color(0, 0, 0, 0));
}

} // namespace game
