#pragma once
// Owning holders of one timer (CTimerWrapper) or one group timer (CGroupTimerWrapper): the held object is
// removed from its time manager when the holder goes. Copying a holder duplicates what it holds, so two
// holders never share an object. Scripts use them to keep a timer exactly as long as they keep the holder.

#include "core/lifetime/LivePtr.h"

namespace kx::core {

class CGroupTimer;
class CTimer;

template <class T>
class CTimeHolder {
public:
    // Takes the object over (null: holds nothing).
    explicit CTimeHolder(T* object = nullptr);
    CTimeHolder(const CTimeHolder& source) { *this = source; }
    CTimeHolder& operator=(const CTimeHolder& source);
    ~CTimeHolder() { Release(); }

    // Null when empty, and when the object was removed from its manager by other means.
    T* Get();
    const T* Get() const;

private:
    void Release();
    // Null once the held object was removed by other means, also when a newcomer took its address.
    misc::CLivePtr<T> m_held;
};

extern template class CTimeHolder<CTimer>;
extern template class CTimeHolder<CGroupTimer>;

using CTimerWrapper = CTimeHolder<CTimer>;
using CGroupTimerWrapper = CTimeHolder<CGroupTimer>;

} // namespace kx::core
