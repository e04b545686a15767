#include "gui/effects/FlagsChangeEffect.h"

#include "gui/BaseWidget.h"

namespace kx::gui {

CFlagsChangeEffect::CFlagsChangeEffect(uint32_t flags, bool set, float delay, core::CGroupTimer* group)
    : m_Flags(flags), m_Set(set), m_StartTime(delay), m_Timer(group)
{
}

void CFlagsChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_StartTime = m_Timer.Now() + m_StartTime;
}

void CFlagsChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    if (m_StartTime > m_Timer.Now())
        return;
    if (m_Set)
        widget.AddFlags(int(m_Flags));
    else
        widget.RemFlags(int(m_Flags));
    SetDead(true);
}

} // namespace kx::gui
