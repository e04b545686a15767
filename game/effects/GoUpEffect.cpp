/*
 * Hands the window over to a draw widget and gives that widget two effects with the same duration,
 * the removal and the upward motion. The constructor reads the go-up time, so it is known when
 * InitWidget passes it on.
 */
#include "game/effects/GoUpEffect.h"

#include "game/effects/EffectSettings.h"
#include "game/effects/GoUpEffectImpl.h"
#include "game/effects/RemoveWidgetEffect.h"
#include "game/effects/WindowShadowEffect.h"
#include "game/widgets/DrawWindowWidget.h"
#include "gui/BaseWindow.h"

namespace game {

void KillWindowShadows(kx::gui::CBaseWidget& widget)
{
    // Effects are only marked here, so the list does not change during the loop.
    for (const auto& effect : widget.GetEffects())
        if (dynamic_cast<CWindowShadowEffect*>(effect.get()))
            effect->SetDead(true);
}

CGoUpEffect::CGoUpEffect() { ReadGoUpConstants(); }

void CGoUpEffect::InitWidget(kx::gui::CBaseWidget& widget)
{
    KillWindowShadows(widget);
    // The window has to outlive its removal while the draw widget shows it.
    widget.RemFlags(kx::gui::CBaseWidget::FlagDead);
    auto* window = dynamic_cast<kx::gui::CBaseWindow*>(&widget);
    if (!window || !window->GetParentWindow())
        return;
    const boost::intrusive_ptr<CDrawWindowWidget> draw(new CDrawWindowWidget(window));
    const float time = GetUpDownConstants().goUpTime;
    draw->AddEffect(new CRemoveWidgetEffect(time));
    draw->AddEffect(new CGoUpEffectImpl(time));
}

} // namespace game
