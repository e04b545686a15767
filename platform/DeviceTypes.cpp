/*
 * Looks up a format's storage cost in a fixed switch; a 4x4 Dxt1 block takes 16 * 4 = 64 bits, or
 * 8 bytes.
 */
#include "platform/DeviceTypes.h"

namespace kx::platform {

uint32_t FormatBitsPerPixel(uint32_t format)
{
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
        return 32;
    case Format::R5G6B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
        return 16;
    case Format::Dxt1:
        return 4;
    case Format::Dxt3:
    case Format::Dxt5:
        return 8;
    default:
        return 0;
    }
}

} // namespace kx::platform
