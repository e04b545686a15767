/*
 * Draws a widget and, through it, its whole subtree. Draw saves the renderer's state, applies the
 * widget's placement and colour, then runs the effects around DoDraw, which calls Draw on the
 * children in turn, so matrices and colours build up from parent to child. Hidden children are
 * skipped, and raised ones are left to their window. The outline switch is shared by all widgets
 * of the process.
 */
#include "gui/BaseWidget.h"

#include "core/settings/Settings.h"
#include "graphics/Renderer.h"
#include "gui/Effect.h"
#include "gui/Widget.h"

#include <cmath>
#include <vector>

namespace kx::gui {

namespace {
bool g_debugRenderRead = false;
bool g_debugRender = false;
const core::CSettingsGroup* g_appSettings = nullptr;
} // namespace

void SetWidgetSettings(const core::CSettingsGroup* settings)
{
    g_appSettings = settings;
    // Makes the next IsDebugRender read the new tree instead of answering from the cached value.
    g_debugRenderRead = false;
}

bool CBaseWidget::IsDebugRender()
{
    if (!g_debugRenderRead) {
        g_debugRenderRead = true;
        g_debugRender = g_appSettings && g_appSettings->GetChild("settings").GetBoolValue("debug_render");
    }
    return g_debugRender;
}

void CBaseWidget::Draw(graphics::CRenderer* renderer) const
{
    if (!renderer)
        return;
    struct StateScope {
        graphics::CRenderer* r;
        ~StateScope() { r->PopState(); }
    };
    renderer->PushState();
    const StateScope scope{renderer};

    ApplyPlacement(renderer);
    if (HasAnyFlag(FlagClipDraw))
        renderer->SetClipPoly(misc::Poly4FromRect({0, 0, m_size.X, m_size.Y}));

    // A copy with its own references, so an effect that changes the widget's list does not upset
    // either loop, and both loops see the same effects.
    const std::vector<EffectPtr> effects(m_effects.begin(), m_effects.end());
    for (const auto& e : effects)
        e->PreDrawWidget(*this, renderer);
    DoDraw(renderer);
    for (const auto& e : effects)
        e->PostDrawWidget(*this, renderer);
}

void CBaseWidget::ApplyPlacement(graphics::CRenderer* renderer) const
{
    misc::Vector<float> offset = m_offset;
    // Truncation goes toward zero: 10.7 becomes 10 and -0.5 becomes 0.
    if (!HasAnyFlag(FlagDrawFloatRect))
        offset = {std::trunc(offset.X), std::trunc(offset.Y)}; // whole pixels, for any size a script set
    renderer->ApplyMatrix(m_rotation * misc::MatrixTranslation(offset.X, offset.Y));
    renderer->SetColor(renderer->GetColor() * m_color);
}

void CBaseWidget::DoDraw(graphics::CRenderer* renderer) const
{
    if (IsDebugRender()) {
        const float w = m_size.X, h = m_size.Y;
        renderer->RenderLine({0, 0}, {w, 0}, m_color);
        renderer->RenderLine({w, 0}, {w, h}, m_color);
        renderer->RenderLine({w, h}, {0, h}, m_color);
        renderer->RenderLine({0, h}, {0, 0}, m_color);
    }
    // Back to front: the front-most child is drawn last.
    const std::vector<WidgetPtr> children(m_widgets.begin(), m_widgets.end());
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!(*it)->HasAnyFlag(FlagHidden) && !(*it)->m_raised)
            (*it)->Draw(renderer);
    }
}

} // namespace kx::gui
