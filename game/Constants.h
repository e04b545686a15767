#pragma once
// The game's constants: the group "Constants" that "properties/constants.xml" adds to the application's
// settings tree.

#include "core/settings/SettingsGroup.h"

namespace game {

// The shared empty group when there is no application or no such group.
const kx::core::CSettingsGroup& GetConstants();

} // namespace game
