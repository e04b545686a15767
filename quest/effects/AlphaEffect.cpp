/*
 * Sets the target's transparency from elapsed time over duration. Each path on which Update
 * returns false first resets the target to NoTransparency.
 */
#include "quest/effects/AlphaEffect.h"

#include "core/time/GroupTimer.h"
#include "core/time/TimeManager.h"
#include "core/time/Timer.h"

namespace qe {

CAlphaEffect::CAlphaEffect(CBaseSceneObjectPtrT target, bool fadeIn, bool full, float duration,
                           kx::core::CGroupTimer* group)
    : m_target(std::move(target)), m_duration(duration), m_timer(kx::core::CTimeManager::Instance().AttachTimer(group)),
      m_fadeIn(fadeIn), m_full(full)
{
}

CAlphaEffect::~CAlphaEffect()
{
    // The timer may already be gone with its group, hence the check.
    if (kx::core::CTimer* timer = m_timer.Get())
        timer->Destroy();
}

bool CAlphaEffect::Update()
{
    const kx::core::CTimer* timer = m_timer.Get();
    if (!timer) {
        if (m_target)
            m_target->SetTransparency(CBaseSceneObject::NoTransparency);
        return false;
    }
    // At time 0.5 of a duration of 2, a fade in gives 0.25 and a fade out 0.75. Durations of 0.1
    // or less skip the division.
    const float t = float(timer->GetTime());
    // Unclamped: the last running update may overshoot the end value a little before the reset below.
    if (m_target && m_duration > 0.1f)
        m_target->SetTransparency(m_full ? 1.0f : (m_fadeIn ? t / m_duration : 1.0f - t / m_duration));
    if (m_duration >= t)
        return true;
    if (m_target)
        m_target->SetTransparency(CBaseSceneObject::NoTransparency);
    return false;
}

} // namespace qe
