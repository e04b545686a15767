#include "core/time/TimerWrapper.h"

#include "core/time/TimeManager.h"

#include <cstdint>

namespace kx::core {

namespace {

uint32_t SerialOf(const misc::CLiveObject* object) { return misc::CLiveObject::SerialAt(object); }

} // namespace

// A held object may have been removed behind the holder's back (by a script, or with its group): the
// holder then holds nothing, instead of destroying it a second time, or destroying a newer object that
// was given the same address.

template <class T>
CTimeHolder<T>::CTimeHolder(T* object) : m_object(object), m_serial(SerialOf(object))
{
}

template <class T>
CTimeHolder<T>& CTimeHolder<T>::operator=(const CTimeHolder& source)
{
    if (this == &source)
        return *this;
    Release();
    const T* held = source.Get();
    m_object = held ? held->Duplicate() : nullptr;
    m_serial = SerialOf(m_object);
    return *this;
}

template <class T>
T* CTimeHolder<T>::Get()
{
    return m_serial != 0 && SerialOf(m_object) == m_serial ? m_object : nullptr;
}

template <class T>
const T* CTimeHolder<T>::Get() const
{
    return m_serial != 0 && SerialOf(m_object) == m_serial ? m_object : nullptr;
}

template <class T>
void CTimeHolder<T>::Release()
{
    if (T* held = Get())
        held->Destroy();
    m_object = nullptr;
    m_serial = 0;
}

template class CTimeHolder<CTimer>;
template class CTimeHolder<CGroupTimer>;

} // namespace kx::core
