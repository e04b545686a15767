/*
 * Compares the effect clock with the attach time plus the delay; a zero delay marks the widget at
 * the first update.
 */
#include "game/effects/RemoveWidgetEffect.h"

#include "game/effects/EffectSettings.h"
#include "gui/BaseWidget.h"

namespace game {

void CRemoveWidgetEffect::InitWidget(kx::gui::CBaseWidget&) { m_start = EffectNow(); }

void CRemoveWidgetEffect::UpdateWidget(kx::gui::CBaseWidget& widget)
{
    if (EffectNow() >= m_start + m_delay) {
        widget.AddFlags(kx::gui::CBaseWidget::FlagDead);
        SetDead(true);
    }
}

} // namespace game
