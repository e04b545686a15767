#include "core/TimerWrapper.h"

#include "core/TimeManager.h"

namespace kx::core {

// A held object may have been removed behind the holder's back (by a script, or with its group): the
// holder then holds nothing, instead of destroying it a second time.

CTimerWrapper::CTimerWrapper(const CTimerWrapper& source) : m_timer(nullptr)
{
    *this = source;
}

CTimerWrapper& CTimerWrapper::operator=(const CTimerWrapper& source)
{
    if (this == &source)
        return *this;
    Release();
    const CTimer* timer = source.Get();
    m_timer = timer ? timer->Duplicate() : nullptr;
    return *this;
}

CTimerWrapper::~CTimerWrapper()
{
    Release();
}

CTimer* CTimerWrapper::Get()
{
    return CTimeManager::IsLiveTimer(m_timer) ? m_timer : nullptr;
}

const CTimer* CTimerWrapper::Get() const
{
    return CTimeManager::IsLiveTimer(m_timer) ? m_timer : nullptr;
}

void CTimerWrapper::Release()
{
    if (CTimer* timer = Get())
        timer->Destroy();
    m_timer = nullptr;
}

CGroupTimerWrapper::CGroupTimerWrapper(const CGroupTimerWrapper& source) : m_group(nullptr)
{
    *this = source;
}

CGroupTimerWrapper& CGroupTimerWrapper::operator=(const CGroupTimerWrapper& source)
{
    if (this == &source)
        return *this;
    Release();
    const CGroupTimer* group = source.Get();
    m_group = group ? group->Duplicate() : nullptr;
    return *this;
}

CGroupTimerWrapper::~CGroupTimerWrapper()
{
    Release();
}

CGroupTimer* CGroupTimerWrapper::Get()
{
    return CTimeManager::IsLiveGroup(m_group) ? m_group : nullptr;
}

const CGroupTimer* CGroupTimerWrapper::Get() const
{
    return CTimeManager::IsLiveGroup(m_group) ? m_group : nullptr;
}

void CGroupTimerWrapper::Release()
{
    if (CGroupTimer* group = Get())
        group->Destroy();
    m_group = nullptr;
}

} // namespace kx::core
