#pragma once
// The frames-per-second counter that a game with "show_fps" draws in the top-left corner while its debug
// level is not 0: the frames drawn in the last full second of the time manager's clock.

#include "core/text/String.h"

#include <cstdint>

namespace kx::core {
class CSettingsGroup;
class CTimer;
} // namespace kx::core
namespace kx::graphics {
class CFont;
class CRenderer;
} // namespace kx::graphics

namespace game {

class CFrameCounter {
public:
    // "show_fps" (false when absent) and "show_fps_font" (the font "basefont" when absent or empty).
    void Configure(const kx::core::CSettingsGroup& settings);
    bool IsEnabled() const { return m_enabled; }
    const char* GetFontName() const { return m_fontName.c_str(); }

    // One drawn frame. Nothing is drawn until the font exists; an unknown name is looked up every frame.
    void Draw(kx::graphics::CRenderer& renderer);

private:
    bool m_enabled = false;
    kx::String<char, 88> m_fontName{"basefont"};
    const kx::graphics::CFont* m_font = nullptr;
    kx::core::CTimer* m_timer = nullptr;
    uint32_t m_windowStart = 0;
    int m_count = 0;
    int m_shown = 0;
};

} // namespace game
