#pragma once
// The entry object of the graphics platform: adapters, display modes and device creation.

#include "platform/GraphicsDevice.h"

#include <string>

namespace kx::platform {

class IGraphicsApi : public IDeviceObject {
public:
    // focusWindow is the platform window (an SDL_Window* on this platform).
    virtual HResult CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags,
                                 PresentParameters* parameters, IGraphicsDevice** device) = 0;
    virtual HResult GetDeviceCaps(uint32_t adapter, uint32_t deviceType, DeviceCaps* caps) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) = 0;
    virtual HResult EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* mode) = 0;
};

// The platform's implementation (OpenGL through SDL); null when the SDK version does not match.
IGraphicsApi* CreateGraphicsApi(uint32_t sdkVersion);
// Why the platform's last device could not be made, in its driver's words; empty when none failed.
std::string LastDeviceFailure();

} // namespace kx::platform
