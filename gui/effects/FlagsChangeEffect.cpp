/*
 * Changes the flags once, on the first update that finds the delay over, after InitWidget has made
 * the delay a start time.
 */
#include "gui/effects/FlagsChangeEffect.h"

#include "gui/BaseWidget.h"

namespace kx::gui {

CFlagsChangeEffect::CFlagsChangeEffect(uint32_t flags, bool set, float delay, core::CGroupTimer* group)
    : m_flags(flags), m_set(set), m_startTime(FiniteTime(delay)), m_timer(group)
{
}

void CFlagsChangeEffect::InitWidget(CBaseWidget& widget) { m_startTime = m_timer.Now() + m_startTime; }

void CFlagsChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    // With the timer gone, Now() is infinite and the change happens at once.
    if (m_startTime > m_timer.Now())
        return;
    if (m_set)
        widget.AddFlags(int(m_flags));
    else
        widget.RemFlags(int(m_flags));
    SetDead(true);
}

} // namespace kx::gui
