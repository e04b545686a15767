#pragma once
// The entry object of the OpenGL platform: SDL display modes and devices on SDL windows.

#include "platform/GraphicsApi.h"

namespace kx::platform::gl {

class CGLGraphicsApi final : public CDeviceObject<IGraphicsApi> {
public:
    HResult CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags,
                         PresentParameters* parameters, IGraphicsDevice** device) override;
    HResult GetDeviceCaps(uint32_t adapter, uint32_t deviceType, DeviceCaps* caps) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) override;
    HResult EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* mode) override;

private:
    IGraphicsDevice* m_device = nullptr; // the last device created, not counted
};

} // namespace kx::platform::gl
