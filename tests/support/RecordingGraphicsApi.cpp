/*
 * Creates recording devices and answers questions about display modes and capabilities from plain
 * fields. CreateDevice notes its arguments, applies the chosen result, then replaces the device
 * kept from the previous call. Capabilities come from that device once there is one, and are
 * default values before.
 */
#include "tests/support/RecordingGraphicsApi.h"

namespace kx::test {

using namespace platform;

CRecordingGraphicsApi::CRecordingGraphicsApi()
{
    ++s_alive;
    modes = {{640, 480, 60, Format::X8R8G8B8},
             {800, 600, 60, Format::X8R8G8B8},
             {800, 600, 75, Format::X8R8G8B8},
             {1024, 768, 60, Format::X8R8G8B8}};
}

CRecordingGraphicsApi::~CRecordingGraphicsApi()
{
    --s_alive;
    if (m_device)
        m_device->Release();
}

HResult CRecordingGraphicsApi::CreateDevice(uint32_t, uint32_t, void* focusWindow, uint32_t behaviorFlags,
                                            PresentParameters* parameters, IGraphicsDevice** device)
{
    // Counted and noted before the result is checked, so failed attempts show up too.
    ++createDeviceCount;
    lastParameters = *parameters;
    lastBehaviorFlags = behaviorFlags;
    lastWindow = focusWindow;
    *device = nullptr;
    if (Failed(createDeviceResult))
        return createDeviceResult;
    if (m_device)
        m_device->Release();
    m_device = new CRecordingDevice(*parameters);
    // The api keeps one reference until the next successful CreateDevice or its destructor; this
    // second one belongs to the caller.
    m_device->AddRef();
    *device = m_device;
    return result::Ok;
}

HResult CRecordingGraphicsApi::GetDeviceCaps(uint32_t, uint32_t, DeviceCaps* caps)
{
    if (Failed(capsResult))
        return capsResult;
    *caps = m_device ? m_device->caps : DeviceCaps{};
    return result::Ok;
}

uint32_t CRecordingGraphicsApi::GetAdapterModeCount(uint32_t, uint32_t format)
{
    uint32_t count = 0;
    for (const DisplayMode& mode : modes)
        count += mode.format == format;
    return count;
}

HResult CRecordingGraphicsApi::EnumAdapterModes(uint32_t, uint32_t format, uint32_t index, DisplayMode* mode)
{
    for (const DisplayMode& candidate : modes)
        if (candidate.format == format && index-- == 0) {
            *mode = candidate;
            return result::Ok;
        }
    return result::InvalidCall;
}

} // namespace kx::test
