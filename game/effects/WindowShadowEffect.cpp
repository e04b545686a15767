/*
 * Fills the screen with one colour before the widget is drawn. FillScreen is shared with the
 * changing shadow and leaves the matrix altered, so its callers save and restore it.
 */
#include "game/effects/WindowShadowEffect.h"

#include "core/misc/Poly.h"
#include "core/settings/SettingReaders.h"
#include "game/effects/EffectSettings.h"
#include "graphics/Renderer.h"

namespace game {

CWindowShadowEffect::CWindowShadowEffect()
{
    const kx::core::CSettingsGroup* group = FindEffectGroup("shadow_window_effect");
    m_color = kx::core::GetSettingColor(group ? *group : kx::core::CSettingsGroup::Empty(), "shadow_color");
}

void FillScreen(kx::graphics::CRenderer& renderer, const kx::graphics::Color& color)
{
    // The inverse cancels the current matrix, so the rectangle is given in screen coordinates; the
    // matrix must be invertible.
    renderer.ApplyMatrix(kx::misc::MatrixInvert(renderer.GetMatrix()));
    const kx::misc::Vector<int> size = renderer.GetSourceResolution();
    renderer.RenderFilledPoly4(kx::misc::Poly4FromRect({0, 0, float(size.X), float(size.Y)}), color);
}

bool CWindowShadowEffect::PreDrawWidget(const kx::gui::CBaseWidget&, kx::graphics::CRenderer* renderer)
{
    // A dead effect returns true and a null renderer false, both without drawing.
    if (IsDead() || !renderer)
        return IsDead();
    renderer->PushMatrix();
    FillScreen(*renderer, m_color);
    renderer->PopMatrix();
    return false;
}

} // namespace game
