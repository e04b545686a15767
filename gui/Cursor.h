#pragma once
// What the mouse cursor looks like: the kind widgets ask for while the mouse moves over them, shown
// either as the system cursor of that kind or, with custom cursors enabled, as a textured image the
// engine draws centred on the mouse after the frame's content (the system cursor of the kind where the
// game has no image for it, or its image cannot be loaded).

#include "core/lifetime/LivePtr.h"
#include "core/misc/Vector.h"
#include "graphics/texture/Image.h"

#include <functional>
#include <map>
#include <set>

namespace kx::core {
class CSystemIntegration;
}

namespace kx::graphics {
class CRenderer;
class CTexture;
} // namespace kx::graphics

namespace kx::gui {

class CCursor {
public:
    enum Kind : int32_t {
        CursorPointer = 0,
        CursorHand = 1,
        CursorText = 2,
        CursorHourglass = 3,
        CursorCustom = 4,
        CursorNone = 5,
    };

    static CCursor& Instance();

    // Takes effect at the next Update.
    void SetCursorType(int32_t kind) { m_kind = kind; }
    int32_t GetCursor() const { return m_kind; }
    void SetCustomCursor(graphics::CTexture* texture);
    void HideCursor(bool hide) { m_hidden = hide; }
    bool IsHidden() const { return m_hidden; }
    void EnableCustomCursors(bool enable);
    bool IsCustomCursorsEnabled() const { return m_enabled; }
    // Every mouse move: unless hidden the kind falls back to the pointer, which the widgets under the
    // mouse then change.
    void SetPosition(const misc::Vector<int>& position);
    const misc::Vector<int>& GetPosition() const { return m_position; }

    void LoadCursors();
    void Update();
    void Draw(graphics::CRenderer& renderer);

    // The platform window and the application's activity; by default those of the running application.
    void SetPlatform(core::CSystemIntegration* platform, std::function<bool()> isActive);
    const graphics::CImage* GetCurrentImage() const { return m_current; }
    // Forgets the loaded images and the state (tests rebuild the textures between cases).
    void Clear();

private:
    CCursor() = default;
    core::CSystemIntegration* Platform() const;
    bool IsApplicationActive() const;
    // One log line per kind whose image cannot be drawn.
    void TellMissing();

    int32_t m_kind = CursorPointer;
    graphics::CImage* m_current = nullptr;
    bool m_hidden = false;
    bool m_enabled = false;
    std::map<int32_t, graphics::CImage> m_images;
    // The script's texture may go first: the custom cursor then shows nothing instead of reading it.
    misc::CLivePtr<graphics::CTexture> m_customTexture;
    misc::Vector<int> m_position;
    core::CSystemIntegration* m_platform = nullptr;
    std::function<bool()> m_isActive;
    std::set<int32_t> m_missingTold;
};

} // namespace kx::gui
