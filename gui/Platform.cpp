/*
 * Hands out the system integration, preferring an explicitly set one, whose pointer is kept
 * without ownership, over the one of the running application.
 */
#include "gui/Platform.h"

#include "core/Application.h"

namespace kx::gui {

namespace {
core::CSystemIntegration* g_system = nullptr;
}

void SetSystemIntegration(core::CSystemIntegration* system) { g_system = system; }

core::CSystemIntegration* GetSystemIntegration()
{
    if (g_system)
        return g_system;
    core::CApplication* app = core::CApplication::Instance();
    return app ? app->GetSystemIntegration() : nullptr;
}

} // namespace kx::gui
