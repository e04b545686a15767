#pragma once
// A graphics api whose devices time every call into the real device: the time spent waiting for the
// frame to be shown (Present and the end-of-frame query) apart from the time in all other GL work.

#include "platform/GraphicsApi.h"

namespace kx::bench {

struct DeviceTimes {
    double glSeconds = 0;
    double presentSeconds = 0;
};

// The totals since the process started, over every timed device.
DeviceTimes& TimedDeviceTotals();

// Wraps the platform's own api; owns inner.
class CTimedApi final : public platform::CDeviceObject<platform::IGraphicsApi> {
public:
    explicit CTimedApi(platform::IGraphicsApi* inner) : m_inner(inner) {}
    ~CTimedApi() override;

    platform::HResult CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags,
                                   platform::PresentParameters* parameters,
                                   platform::IGraphicsDevice** device) override;
    platform::HResult GetDeviceCaps(uint32_t adapter, uint32_t deviceType, platform::DeviceCaps* caps) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) override;
    platform::HResult EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index,
                                       platform::DisplayMode* mode) override;

private:
    platform::IGraphicsApi* m_inner;
};

} // namespace kx::bench
