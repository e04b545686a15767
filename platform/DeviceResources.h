#pragma once
// Objects a graphics device hands out. Each is reference-counted: the creator receives one
// reference and gives it back with Release.

#include "platform/DeviceTypes.h"

#include <atomic>

namespace kx::platform {

class IDeviceObject {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IDeviceObject() = default;
};

class IDeviceSurface : public IDeviceObject {
public:
    virtual HResult GetDesc(SurfaceDesc* desc) = 0;
    // rect null locks the whole surface.
    virtual HResult LockRect(LockedRect* locked, const DeviceRect* rect, uint32_t flags) = 0;
    virtual HResult UnlockRect() = 0;
};

class IDeviceTexture : public IDeviceObject {
public:
    virtual uint32_t GetLevelCount() = 0;
    virtual HResult GetLevelDesc(uint32_t level, SurfaceDesc* desc) = 0;
    // The caller owns one reference to the returned surface.
    virtual HResult GetSurfaceLevel(uint32_t level, IDeviceSurface** surface) = 0;
    virtual HResult LockRect(uint32_t level, LockedRect* locked, const DeviceRect* rect, uint32_t flags) = 0;
    virtual HResult UnlockRect(uint32_t level) = 0;
};

class IDevicePixelShader : public IDeviceObject {};

class IDeviceQuery : public IDeviceObject {
public:
    virtual HResult Issue(uint32_t flags) = 0;
    // result::False while the queried work has not finished.
    virtual HResult GetData(void* data, uint32_t size, uint32_t flags) = 0;
};

// Reference counting shared by every implementation of the interfaces above.
template <class Interface>
class CDeviceObject : public Interface {
public:
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<uint32_t> m_refs{1};
};

} // namespace kx::platform
