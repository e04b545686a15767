/*
 * Holds one process-wide platform pointer, not owned, null until SetInputPlatform sets it.
 */
#include "gui/InputPlatform.h"

namespace kx::gui {

namespace {
IInputPlatform* g_platform = nullptr;
}

void SetInputPlatform(IInputPlatform* platform)
{
    g_platform = platform;
}

IInputPlatform* GetInputPlatform()
{
    return g_platform;
}

} // namespace kx::gui
