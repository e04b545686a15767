/*
 * Interpolates a widget's offset between the one InitWidget captured and the target, then hands
 * over to OnFinish.
 */
#include "gui/effects/PositionChangeEffect.h"

#include "gui/BaseWidget.h"

namespace kx::gui {

CPositionChangeEffect::CPositionChangeEffect(const misc::Vector<float>& target, float duration, float delay,
                                             core::CGroupTimer* group)
    : m_target(target), m_startTime(FiniteTime(delay)), m_duration(FiniteTime(duration)), m_timer(group)
{
}

void CPositionChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_start = widget.GetOffset();
    m_startTime = m_timer.Now() + m_startTime;
}

void CPositionChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    const float t = m_timer.Now();
    // Also true once the timer is gone, since Now() is then infinite: the widget jumps to the
    // target.
    if (t >= m_startTime + m_duration) {
        widget.SetOffset(m_target.X, m_target.Y);
        // An override that leaves out SetDead(true) is called again on the next update.
        OnFinish(widget);
    } else if (m_duration != 0 && m_startTime <= t) {
        const float elapsed = t - m_startTime;
        // From 10 to 50, 300 ms into a 400 ms move gives 40.
        widget.SetOffset(m_start.X + (m_target.X - m_start.X) * elapsed / m_duration,
                         m_start.Y + (m_target.Y - m_start.Y) * elapsed / m_duration);
    }
}

void CPositionChangeEffect::OnFinish(CBaseWidget& widget) { SetDead(true); }

} // namespace kx::gui
