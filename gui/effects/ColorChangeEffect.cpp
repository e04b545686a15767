#include "gui/effects/ColorChangeEffect.h"

#include "gui/BaseWidget.h"

namespace kx::gui {

CColorChangeEffect::CColorChangeEffect(const graphics::Color& target, float duration, float delay,
                                       core::CGroupTimer* group)
    : m_Target(target), m_StartTime(delay), m_Duration(duration), m_Timer(group)
{
}

void CColorChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_Start = widget.GetColor();
    m_StartTime = m_Timer.Now() + m_StartTime;
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    const float t = m_Timer.Now();
    if (t >= m_StartTime + m_Duration) {
        widget.SetColor(m_Target);
        SetDead(true);
        return;
    }
    if (m_Duration == 0 || t < m_StartTime)
        return;
    const float elapsed = t - m_StartTime;
    const auto channel = [&](int from, int to) { return int(float(from) + float(to - from) * elapsed / m_Duration); };
    graphics::Color c(channel(m_Start.a, m_Target.a), channel(m_Start.r, m_Target.r), channel(m_Start.g, m_Target.g),
                      channel(m_Start.b, m_Target.b));
    c.Clamp();
    widget.SetColor(c);
}

} // namespace kx::gui
