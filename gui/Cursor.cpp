/*
 * Turns the requested cursor kind into either a system cursor or an image painted in the frame.
 * SetCursorType and SetCustomCursor just store the request; Update resolves it into m_current, and
 * Draw paints what Update last chose, so a new request shows only after the next Update. m_current
 * points into m_images, whose map entries stay in place when others are added, and Clear resets
 * both together. Without a drawable image, Update leaves m_current null and hands the kind to the
 * platform.
 */
#include "gui/Cursor.h"

#include "core/Application.h"
#include "core/diag/Logger.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"
#include "gui/Platform.h"
#include "platform/SystemIntegration.h"

#include <algorithm>
#include <cmath>

namespace kx::gui {

namespace {

// Indexed by Kind from CursorPointer to CursorCustom, so the order must follow the enum.
// CursorNone (5) has no entry and must not be used as an index.
const char* const TextureNames[] = {"gui_cursors_pointer", "gui_cursors_hand", "gui_cursors_text",
                                    "gui_cursors_hourglass", ""};

// The image is drawn centred on the point it is drawn at.
void Centre(graphics::CImage& image)
{
    const misc::Rect<float>& rect = image.GetRect();
    // A 32 by 20 image is shifted by (-16, -10), which puts its middle on the draw point.
    image.SetTransformationMatrix(misc::MatrixTranslation(-rect.Width / 2, -rect.Height / 2));
}

// An image the engine can draw: a texture with pixels whose file was read (a declared image whose file is missing
// has no size; one that does not decode marks its surface).
bool IsDrawable(const graphics::CImage& image)
{
    const graphics::CTexture* texture = image.GetTexture();
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0)
        return false;
    const graphics::CSurface* surface = texture->GetSurface();
    return surface &&
           !(surface->GetFlags() & (graphics::CSurface::FlagLoadFailed | graphics::CSurface::FlagUndecodable));
}

} // namespace

CCursor& CCursor::Instance()
{
    // Allocated and never deleted, so no destructor runs at exit while other statics are going
    // away.
    static CCursor* cursor = new CCursor();
    return *cursor;
}

void CCursor::SetPlatform(core::CSystemIntegration* platform, std::function<bool()> isActive)
{
    m_platform = platform;
    m_isActive = std::move(isActive);
}

core::CSystemIntegration* CCursor::Platform() const { return m_platform ? m_platform : GetSystemIntegration(); }

bool CCursor::IsApplicationActive() const
{
    if (m_isActive)
        return m_isActive();
    core::CApplication* app = core::CApplication::Instance();
    return app && app->IsActive();
}

void CCursor::Clear()
{
    m_images.clear();
    m_current = nullptr;
    m_kind = CursorPointer;
    m_hidden = false;
    m_enabled = false;
    m_customTexture = nullptr;
    m_position = {};
    // Emptied so that a kind still without an image is logged again after the reset.
    m_missingTold.clear();
}

void CCursor::SetCustomCursor(graphics::CTexture* texture)
{
    m_kind = CursorCustom;
    m_customTexture = texture;
}

void CCursor::EnableCustomCursors(bool enable)
{
    m_enabled = enable;
    if (enable)
        LoadCursors();
}

void CCursor::SetPosition(const misc::Vector<int>& position)
{
    if (!m_hidden)
        m_kind = CursorPointer;
    m_position = position;
}

void CCursor::LoadCursors()
{
    for (int32_t kind = CursorPointer; kind <= CursorCustom; ++kind) {
        // Loaded kinds are kept; a repeated call looks up again only those that had no texture.
        if (m_images.count(kind))
            continue;
        graphics::CTexture* texture = core::CTextureManager::Instance().GetItem(TextureNames[kind]);
        if (texture) {
            graphics::CImage image(texture);
            Centre(image);
            m_images.emplace(kind, image);
        } else if (kind == CursorCustom) {
            // The custom kind gets an entry even without a texture, because Update needs an image
            // to put m_customTexture into.
            m_images.emplace(kind, graphics::CImage(static_cast<graphics::CTexture*>(nullptr)));
        }
    }
}

void CCursor::Update()
{
    core::CSystemIntegration* platform = Platform();
    if (!m_enabled) {
        // Only kinds 0 to 3 are passed on: 2 stays 2, while 4 or a negative kind becomes
        // CursorPointer.
        if (platform)
            platform->SetCursorType(uint32_t(m_kind >= CursorCustom || m_kind < 0 ? CursorPointer : m_kind), true);
        return;
    }
    // While the application is inactive, m_current stays as the last active Update left it.
    if (!IsApplicationActive())
        return;
    const auto it = m_images.find(m_kind);
    m_current = it == m_images.end() ? nullptr : &it->second;
    // The custom texture can be replaced or released between updates, so it is compared each time.
    // The offset depends on the image's size, hence the new centring after a swap.
    if (m_kind == CursorCustom && m_current && m_current->GetTexture() != m_customTexture.Get()) {
        m_current->SetTexture(m_customTexture.Get(), true);
        Centre(*m_current);
    }
    // A kind the game asked to show without an image it can draw keeps the system pointer of that kind: the player
    // is never left without a pointer. Only "no cursor" hides it.
    if (m_kind != CursorNone && !(m_current && IsDrawable(*m_current))) {
        m_current = nullptr;
        TellMissing();
        if (platform)
            platform->SetCursorType(uint32_t(m_kind >= CursorCustom || m_kind < 0 ? CursorPointer : m_kind), true);
        return;
    }
    // Reached with a drawable image, or with CursorNone, for which m_images has no entry and
    // m_current is therefore null.
    if (platform)
        platform->ApplyCursor(false);
}

void CCursor::TellMissing()
{
    // The insert fails for a kind already reported, so Update can call this on every pass without
    // flooding the log.
    if (!m_missingTold.insert(m_kind).second)
        return;
    if (m_kind >= CursorPointer && m_kind < CursorCustom)
        KX_LOG("gui", diag::LogWarning,
               "cursor image \"%s\" is not declared or cannot be loaded: the system pointer shows in its place",
               TextureNames[m_kind]);
    else
        KX_LOG("gui", diag::LogWarning, "cursor kind %d has no texture to draw: the system pointer shows in its place",
               int(m_kind));
}

void CCursor::Draw(graphics::CRenderer& renderer)
{
    core::CSystemIntegration* platform = Platform();
    if (!m_enabled || !m_current || m_hidden || !platform)
        return;
    misc::Vector<int> point;
    platform->GetCursorPos(point);
    platform->ScreenToClient(point);
    const misc::Rect<float> active = renderer.GetActiveRect();
    const misc::Vector<float> scale = renderer.GetScale();
    float x = float(point.X), y = float(point.Y);
    // In a window a point outside the active area draws nothing, edges counting as inside; in full
    // screen it is clamped to the nearest edge instead.
    if (!renderer.IsFullscreen() &&
        !(active.X <= x && x <= active.X + active.Width && active.Y <= y && y <= active.Y + active.Height))
        return; // over the letterbox bars of a window
    x = std::clamp(x, active.X, active.X + active.Width);
    y = std::clamp(y, active.Y, active.Y + active.Height);
    // A zero scale is replaced by 1 to keep the divisions below finite.
    const float sx = scale.X != 0 ? scale.X : 1, sy = scale.Y != 0 ? scale.Y : 1;
    // From client pixels to the renderer's units: with the active area starting at 100 and a scale
    // of 2, x = 301 gives 100.5, cut to 100.
    const float px = std::trunc((x - active.X) / sx), py = std::trunc((y - active.Y) / sy);
    const misc::Vector<int> size = m_current->GetTextureSize();
    m_current->Draw(renderer, misc::Rect<float>(px, py, float(size.X), float(size.Y)));
}

} // namespace kx::gui
