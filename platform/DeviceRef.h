#pragma once
// Holds one reference to a device object (texture, surface, shader, query, device) and gives it back when the
// holder goes away or lets go, so no code path can forget a Release or release twice.

#include <utility>

namespace kx::platform {

template <class T>
class DeviceRef {
public:
    DeviceRef() = default;
    // Adopts a reference the caller already holds (a Create or Get call's out-parameter).
    explicit DeviceRef(T* adopted) : m_object(adopted) {}
    DeviceRef(const DeviceRef& other) : m_object(other.m_object)
    {
        if (m_object)
            m_object->AddRef();
    }
    DeviceRef(DeviceRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    DeviceRef& operator=(DeviceRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~DeviceRef() { Reset(); }

    // Takes a new reference to an object someone else keeps.
    static DeviceRef Share(T* object)
    {
        if (object)
            object->AddRef();
        return DeviceRef(object);
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    void Reset()
    {
        if (T* object = std::exchange(m_object, nullptr))
            object->Release();
    }
    // For out-parameters: lets go of the current object and hands out the slot for the new one.
    T** Put()
    {
        Reset();
        return &m_object;
    }

private:
    T* m_object = nullptr;
};

} // namespace kx::platform
