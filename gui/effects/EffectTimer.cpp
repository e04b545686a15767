#include "gui/effects/EffectTimer.h"

#include "core/TimeManager.h"

namespace kx::gui {

CEffectTimer::CEffectTimer(core::CGroupTimer* group)
    : m_Timer(group ? group->AttachTimer() : core::CTimeManager::Instance().AttachTimer())
{
}

CEffectTimer::~CEffectTimer()
{
    if (m_Timer)
        m_Timer->Destroy();
}

float CEffectTimer::Now() const
{
    return m_Timer ? float(m_Timer->GetTime()) : 0.0f;
}

} // namespace kx::gui
