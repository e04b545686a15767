#pragma once
// Holders of device objects (the texture manager's surfaces) released when the device goes; pixel shaders are
// released and re-created by the renderer itself.

namespace kx::graphics {

class IDeviceResourceOwner {
public:
    // forReset: only what a device reset invalidates (render targets); else everything.
    virtual void ReleaseDeviceResources(bool forReset) = 0;
    // The device was created or reset, its fixed states are set and the pixel shaders exist again.
    virtual void DeviceRestored() {}

protected:
    ~IDeviceResourceOwner() = default;
};

} // namespace kx::graphics
