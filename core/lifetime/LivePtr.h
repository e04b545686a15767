#pragma once
// A pointer to a live object that the engine may free first, kept with the serial it had: Get gives null once
// the object is gone, also when a newcomer took its address. It never owns nor reads through a stale address.

#include "core/lifetime/LiveObject.h"

#include <cstdint>

namespace kx::misc {

template <class T>
class CLivePtr {
public:
    CLivePtr() = default;
    CLivePtr(T* object) : m_object(object), m_serial(LiveSerialOf(object)) {}
    CLivePtr& operator=(T* object)
    {
        m_object = object;
        m_serial = LiveSerialOf(object);
        return *this;
    }

    T* Get() const { return m_serial != 0 && LiveSerialOf(m_object) == m_serial ? m_object : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    T* m_object = nullptr;
    LiveSerial m_serial = 0;
};

} // namespace kx::misc
