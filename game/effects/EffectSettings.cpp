/*
 * Gives the effects one clock, one settings tree and one shared set of up-and-down constants.
 * Lookups go through GetEffectSettings, so a tree given to SetEffectSettings replaces the
 * application's for all of them. The constants live in g_upDown and are filled by the read
 * functions, which the drop and go-up constructors call before the values are used.
 */
#include "game/effects/EffectSettings.h"

#include "core/Application.h"
#include "core/settings/SettingReaders.h"
#include "core/time/TimeManager.h"

namespace game {

namespace {
// Not owned: a tree given here must stay alive until it is replaced or set back to null.
const kx::core::CSettingsGroup* g_settings = nullptr;
UpDownConstants g_upDown;

const kx::core::CSettingsGroup* UpDownGroup()
{
    return GetEffectSettings().GetChild("Constants").GetChildRef("up_down_effects");
}
} // namespace

float EffectNow() { return float(kx::core::GetCurrentFrameTime()); }

void SetEffectSettings(const kx::core::CSettingsGroup* settings) { g_settings = settings; }

const kx::core::CSettingsGroup& GetEffectSettings()
{
    if (g_settings)
        return *g_settings;
    kx::core::CApplication* app = kx::core::CApplication::Instance();
    return app ? app->GetSettings() : kx::core::CSettingsGroup::Empty();
}

const kx::core::CSettingsGroup* FindEffectGroup(const std::string& id)
{
    return GetEffectSettings().GetChild("Effects").GetChildByAttributeRef("gui_effect", "id", id, true);
}

UpDownConstants& GetUpDownConstants() { return g_upDown; }

void ReadDropConstants()
{
    // This one value decides for all four: once it is zero or more, later changes in the settings
    // are not picked up until ResetUpDownConstants.
    if (g_upDown.dropTime >= 0)
        return;
    if (const kx::core::CSettingsGroup* group = UpDownGroup()) {
        kx::core::ReadSettingFloat(*group, "drop_time", g_upDown.dropTime);
        kx::core::ReadSettingFloat(*group, "sin_time", g_upDown.sinTime);
        kx::core::ReadSettingFloat(*group, "sin_height", g_upDown.sinHeight);
        kx::core::ReadSettingFloat(*group, "sin_koef", g_upDown.sinKoef);
    }
}

void ReadGoUpConstants()
{
    if (g_upDown.goUpTime >= 0)
        return;
    if (const kx::core::CSettingsGroup* group = UpDownGroup())
        kx::core::ReadSettingFloat(*group, "go_up_time", g_upDown.goUpTime);
}

// Assigns in place, so references from GetUpDownConstants stay valid and see the built-in values.
// Effects already running read them at their next update.
void ResetUpDownConstants() { g_upDown = UpDownConstants(); }

} // namespace game
