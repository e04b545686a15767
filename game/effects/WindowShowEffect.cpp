/*
 * Adds two timed effects to the base's scaling when the window is initialised: one for the shadow,
 * one for the colour.
 */
#include "game/effects/WindowShowEffect.h"

#include "game/effects/ColorChangeEffect.h"
#include "game/effects/EffectSettings.h"
#include "game/effects/WindowChangeShadowEffect.h"
#include "gui/BaseWidget.h"

namespace game {

using kx::gui::CBaseWidget;

CWindowShowEffect::CWindowShowEffect() : CWindowShowHideBaseEffect(u"show_window_effect") {}

void CWindowShowEffect::InitWidget(CBaseWidget& window)
{
    CWindowShowHideBaseEffect::InitWidget(window);
    Fade fade;
    if (!ReadFade("show_window_effect", "begin_color", fade))
        return;
    window.AddEffect(new CWindowChangeShadowEffect(fade.noShadow, fade.shadow, fade.time, fade.shift, true));
    // Read before SetColor below: taken afterwards, the fade's target would be its own starting
    // colour.
    const kx::graphics::Color own = window.GetColor();
    window.SetColor(fade.color);
    window.AddEffect(new CColorChangeEffect(own, fade.time, fade.shift));
}

} // namespace game
