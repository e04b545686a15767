/*
 * Looks the group up again on each call, so no reference is kept from before the application
 * existed.
 */
#include "game/Constants.h"

#include "core/Application.h"

namespace game {

const kx::core::CSettingsGroup& GetConstants()
{
    kx::core::CApplication* app = kx::core::CApplication::Instance();
    return app ? app->GetSettings().GetChild("Constants") : kx::core::CSettingsGroup::Empty();
}

} // namespace game
