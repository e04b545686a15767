// Flash movies cannot be played on this platform: no control is ever made, and the engine's movie host
// stays inert.

#include "core/diag/Logger.h"
#include "platform/FlashControl.h"

namespace kx::platform {

std::unique_ptr<IFlashControl> CreateFlashControl()
{
    static bool told = false;
    if (!told) {
        told = true;
        KX_LOG("graphics", diag::LogWarning, "Flash movies are not supported on this platform");
    }
    return nullptr;
}

} // namespace kx::platform
