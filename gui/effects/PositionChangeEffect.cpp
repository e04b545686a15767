#include "gui/effects/PositionChangeEffect.h"

#include "gui/BaseWidget.h"

namespace kx::gui {

CPositionChangeEffect::CPositionChangeEffect(const misc::Vector<float>& target, float duration, float delay,
                                             core::CGroupTimer* group)
    : m_Target(target), m_StartTime(delay), m_Duration(duration), m_Timer(group)
{
}

void CPositionChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_Start = widget.GetOffset();
    m_StartTime = m_Timer.Now() + m_StartTime;
}

void CPositionChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    const float t = m_Timer.Now();
    if (t >= m_StartTime + m_Duration) {
        widget.SetOffset(m_Target.X, m_Target.Y);
        OnFinish(widget);
    } else if (m_Duration != 0 && m_StartTime <= t) {
        const float elapsed = t - m_StartTime;
        widget.SetOffset(m_Start.X + (m_Target.X - m_Start.X) * elapsed / m_Duration,
                         m_Start.Y + (m_Target.Y - m_Start.Y) * elapsed / m_Duration);
    }
}

void CPositionChangeEffect::OnFinish(CBaseWidget& widget)
{
    SetDead(true);
}

} // namespace kx::gui
