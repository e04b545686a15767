// Flash movies cannot be played on this platform: no control is ever made, and the engine's movie host
// stays inert.

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "platform/FlashControl.h"

namespace kx::platform {

std::unique_ptr<IFlashControl> CreateFlashControl()
{
    const char* const text = "Flash movies are not supported on this platform";
    if (diag::AdmitReport("graphics", text, diag::Repeats::Silent))
        KX_LOG("graphics", diag::LogWarning, "%s", text);
    return nullptr;
}

} // namespace kx::platform
