#include "gui/effects/EffectTimer.h"

#include "core/TimeManager.h"

namespace kx::gui {

CEffectTimer::CEffectTimer(core::CGroupTimer* group)
    : m_timer(group ? group->AttachTimer() : core::CTimeManager::Instance().AttachTimer())
{
}

CEffectTimer::~CEffectTimer()
{
    if (m_timer)
        m_timer->Destroy();
}

float CEffectTimer::Now() const { return m_timer ? float(m_timer->GetTime()) : 0.0f; }

} // namespace kx::gui
