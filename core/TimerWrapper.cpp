#include "core/TimerWrapper.h"

#include "core/TimeManager.h"

namespace kx::core {

namespace {

bool IsLive(const CTimer* timer) { return CTimeManager::IsLiveTimer(timer); }

bool IsLive(const CGroupTimer* group) { return CTimeManager::IsLiveGroup(group); }

} // namespace

// A held object may have been removed behind the holder's back (by a script, or with its group): the
// holder then holds nothing, instead of destroying it a second time.

template <class T>
CTimeHolder<T>& CTimeHolder<T>::operator=(const CTimeHolder& source)
{
    if (this == &source)
        return *this;
    Release();
    const T* held = source.Get();
    m_object = held ? held->Duplicate() : nullptr;
    return *this;
}

template <class T>
T* CTimeHolder<T>::Get()
{
    return IsLive(m_object) ? m_object : nullptr;
}

template <class T>
const T* CTimeHolder<T>::Get() const
{
    return IsLive(m_object) ? m_object : nullptr;
}

template <class T>
void CTimeHolder<T>::Release()
{
    if (T* held = Get())
        held->Destroy();
    m_object = nullptr;
}

template class CTimeHolder<CTimer>;
template class CTimeHolder<CGroupTimer>;

} // namespace kx::core
