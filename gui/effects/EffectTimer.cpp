/*
 * Holds one timer, attached to the given group or else to the time manager, for the handle's
 * lifetime.
 */
#include "gui/effects/EffectTimer.h"

#include "core/time/TimeManager.h"

#include <limits>

namespace kx::gui {

CEffectTimer::CEffectTimer(core::CGroupTimer* group)
    : m_timer(group ? group->AttachTimer() : core::CTimeManager::Instance().AttachTimer())
{
}

CEffectTimer::~CEffectTimer()
{
    if (core::CTimer* timer = m_timer.Get())
        timer->Destroy();
}

float CEffectTimer::Now() const
{
    const core::CTimer* timer = m_timer.Get();
    // Infinity passes an end test even against an infinite start time.
    return timer ? float(timer->GetTime()) : std::numeric_limits<float>::infinity();
}

} // namespace kx::gui
