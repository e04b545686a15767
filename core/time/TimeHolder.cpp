#include "core/time/TimeHolder.h"

#include "core/time/TimeManager.h"

namespace kx::core {

// A held object may have been removed behind the holder's back (by a script, or with its group): the
// holder then holds nothing, instead of destroying it a second time, or destroying a newer object that
// was given the same address.

template <class T>
CTimeHolder<T>::CTimeHolder(T* object) : m_held(object)
{
}

template <class T>
CTimeHolder<T>& CTimeHolder<T>::operator=(const CTimeHolder& source)
{
    if (this == &source)
        return *this;
    Release();
    const T* held = source.Get();
    m_held = held ? held->Duplicate() : nullptr;
    return *this;
}

template <class T>
T* CTimeHolder<T>::Get()
{
    return m_held.Get();
}

template <class T>
const T* CTimeHolder<T>::Get() const
{
    return m_held.Get();
}

template <class T>
void CTimeHolder<T>::Release()
{
    if (T* held = Get())
        held->Destroy();
    m_held = nullptr;
}

template class CTimeHolder<CTimer>;
template class CTimeHolder<CGroupTimer>;

} // namespace kx::core
