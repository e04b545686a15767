/*
 * Fades a widget's colour linearly over time. InitWidget has to run once before UpdateWidget, as
 * it captures the starting colour and turns the stored delay into a start time.
 */
#include "gui/effects/ColorChangeEffect.h"

#include "core/misc/ValueMath.h"
#include "gui/BaseWidget.h"

namespace kx::gui {

CColorChangeEffect::CColorChangeEffect(const graphics::Color& target, float duration, float delay,
                                       core::CGroupTimer* group)
    : m_target(target), m_startTime(FiniteTime(delay)), m_duration(FiniteTime(duration)), m_timer(group)
{
}

void CColorChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_start = widget.GetColor();
    m_startTime = m_timer.Now() + m_startTime;
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    const float t = m_timer.Now();
    if (t >= m_startTime + m_duration) {
        widget.SetColor(m_target);
        SetDead(true);
        return;
    }
    // A zero duration gets this far only before the start, so the division below never sees zero.
    if (m_duration == 0 || t < m_startTime)
        return;
    const float elapsed = t - m_startTime;
    const auto channel = [&](int from, int to) {
        // Going from 200 to 100, 250 ms into a 1000 ms fade gives 175.
        return misc::SaturateTo<int>(float(from) + float(to - from) * elapsed / m_duration);
    };
    graphics::Color c(channel(m_start.a, m_target.a), channel(m_start.r, m_target.r), channel(m_start.g, m_target.g),
                      channel(m_start.b, m_target.b));
    c.Clamp();
    widget.SetColor(c);
}

} // namespace kx::gui
