/*
 * Lets a test choose the modes and results the device wrapper will see, then inspect what it asked
 * for. The test sets the public fields first, the wrapper calls CreateDevice, and the test reads
 * the noted arguments and reaches the new device through Device().
 */
#pragma once
// The entry object that creates recording devices; tests hand it to the device wrapper.

#include "platform/GraphicsApi.h"
#include "tests/support/RecordingDevice.h"

#include <vector>

namespace kx::test {

class CRecordingGraphicsApi final : public platform::CDeviceObject<platform::IGraphicsApi> {
public:
    CRecordingGraphicsApi();
    ~CRecordingGraphicsApi() override;

    platform::HResult CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags,
                                   platform::PresentParameters* parameters,
                                   platform::IGraphicsDevice** device) override;
    platform::HResult GetDeviceCaps(uint32_t adapter, uint32_t deviceType, platform::DeviceCaps* caps) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) override;
    platform::HResult EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index,
                                       platform::DisplayMode* mode) override;

    // The order matters: EnumAdapterModes numbers the modes of a format by their position here.
    std::vector<platform::DisplayMode> modes;
    platform::HResult createDeviceResult = platform::result::Ok;
    platform::HResult capsResult = platform::result::Ok;
    uint32_t createDeviceCount = 0;
    platform::PresentParameters lastParameters;
    uint32_t lastBehaviorFlags = 0;
    void* lastWindow = nullptr;
    // The last device created, while it lives (the api keeps a reference).
    CRecordingDevice* Device() const { return m_device; }
    static int Alive() { return s_alive; }

private:
    // Owns one reference. A later successful CreateDevice releases it, so a pointer taken earlier
    // from Device() may no longer be valid.
    CRecordingDevice* m_device = nullptr;
    static inline int s_alive = 0;
};

} // namespace kx::test
