/*
 * Moves the hide from the window to a draw widget, whose effects share the times of one Fade. The
 * shadow, the colour and the removal are all timed to finish together. The effect on the window
 * itself only sets this up and ends at its first update.
 */
#include "game/effects/WindowHideEffect.h"

#include "game/effects/ColorChangeEffect.h"
#include "game/effects/EffectSettings.h"
#include "game/effects/GoUpEffect.h"
#include "game/effects/RemoveWidgetEffect.h"
#include "game/effects/WindowChangeShadowEffect.h"
#include "game/widgets/DrawWindowWidget.h"
#include "gui/BaseWindow.h"

namespace game {

using kx::gui::CBaseWidget;

CWindowHideEffect::CWindowHideEffect() : CWindowShowHideBaseEffect(u"hide_window_effect") {}

void CWindowHideEffect::InitWidget(CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::InitWidget(widget);
    KillWindowShadows(widget);
    // The window must not be dropped as dead while its hide is still being shown.
    widget.RemFlags(CBaseWidget::FlagDead);
    auto* window = dynamic_cast<kx::gui::CBaseWindow*>(&widget);
    if (!window || !window->GetParentWindow())
        return;
    // The local reference holds the draw widget until its effects are attached.
    const boost::intrusive_ptr<CDrawWindowWidget> draw(new CDrawWindowWidget(window));
    Fade fade;
    if (!ReadFade("hide_window_effect", "end_color", fade)) {
        // Without its settings the hide has nothing to show: the window goes at once, as with no effect,
        // instead of staying on screen, disabled, for good.
        draw->AddEffect(new CRemoveWidgetEffect(0));
        return;
    }
    draw->AddEffect(new CWindowChangeShadowEffect(fade.shadow, fade.noShadow, fade.time, fade.shift, false));
    // The base class is used because UpdateWidget of this class would end the effect after one
    // update.
    draw->AddEffect(new CWindowShowHideBaseEffect(u"hide_window_effect"));
    // With time 300 and shift 100 the widget is removed 400 ms after attaching, just when the
    // shadow and colour changes end.
    draw->AddEffect(new CRemoveWidgetEffect(fade.time + fade.shift));
    draw->AddEffect(new CColorChangeEffect(fade.color, fade.time, fade.shift));
}

void CWindowHideEffect::UpdateWidget(CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::UpdateWidget(widget);
    // The draw widget has its own effects by now, so nothing is left to do here.
    SetDead(true);
}

} // namespace game
