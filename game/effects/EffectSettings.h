#pragma once
// What the game's effects read: their clock (the frame time of the time manager, in milliseconds as a
// float), the effect groups of "properties/effects.xml" and the shared up-and-down constants.

#include "core/settings/SettingsGroup.h"

namespace game {

// The time manager's frame time at its last update (whole milliseconds of application time, pauses left out).
float EffectNow();

// The settings tree the effects read; null (the default) means the application's. Tests give their own.
void SetEffectSettings(const kx::core::CSettingsGroup* settings);
const kx::core::CSettingsGroup& GetEffectSettings();

// The first "gui_effect" element with that "id" anywhere under "Effects"; null when there is none.
const kx::core::CSettingsGroup* FindEffectGroup(const std::string& id);

// Shared by every drop and go-up effect. A negative time has not been read yet: each new effect tries again.
struct UpDownConstants {
    float dropTime = -900;
    float sinTime = 2070;
    float sinHeight = 18;
    float sinKoef = 5;
    float goUpTime = -1;
};
UpDownConstants& GetUpDownConstants();
// The drop effect's four values, while "drop_time" is still unread.
void ReadDropConstants();
// "go_up_time", while it is still unread.
void ReadGoUpConstants();
// Back to the built-in values (a game restarted in the same process, and tests).
void ResetUpDownConstants();

} // namespace game
