/*
 * Moves the widget along a half cosine from its present height to one above the screen, with x
 * unchanged. The widget is disabled at the start and is not enabled again at the end.
 */
#include "game/effects/GoUpEffectImpl.h"

#include "game/effects/EffectSettings.h"
#include "gui/BaseWidget.h"

#include <cmath>

namespace game {

void CGoUpEffectImpl::InitWidget(kx::gui::CBaseWidget& widget)
{
    m_start = EffectNow();
    // A widget 300 high goes to y = -300 - 250 = -550.
    m_to = {widget.GetSize().X, -widget.GetSize().Y - 250};
    m_from = widget.GetOffset();
    widget.AddFlags(kx::gui::CBaseWidget::FlagDisabled);
}

void CGoUpEffectImpl::UpdateWidget(kx::gui::CBaseWidget& widget)
{
    const float t = EffectNow();
    if (t >= m_start + m_duration) {
        widget.SetOffset(m_from.X, m_to.Y);
        SetDead(true);
    } else if (m_duration != 0 && t >= m_start) {
        float p = (t - m_start) / m_duration;
        if (p > 1)
            p = 1;
        // From y = 100 to -550, half time gives h of about 0.5 and y of about -225.
        const float h = (1 - std::cos(p * 3.1415f)) * 0.5f;
        widget.SetOffset(m_from.X, m_from.Y - (m_from.Y - m_to.Y) * h);
    }
}

} // namespace game
