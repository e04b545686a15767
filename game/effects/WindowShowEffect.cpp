#include "game/effects/WindowShowEffect.h"

#include "core/SettingReaders.h"
#include "game/effects/ColorChangeEffect.h"
#include "game/effects/EffectSettings.h"
#include "game/effects/WindowChangeShadowEffect.h"
#include "gui/BaseWidget.h"

namespace game {

using kx::core::GetSettingColor;
using kx::core::GetSettingFloat;
using kx::gui::CBaseWidget;

CWindowShowEffect::CWindowShowEffect() : CWindowShowHideBaseEffect(u"show_window_effect") {}

void CWindowShowEffect::InitWidget(CBaseWidget& window)
{
    CWindowShowHideBaseEffect::InitWidget(window);
    const kx::core::CSettingsGroup* shadow = FindEffectGroup("shadow_window_effect");
    const kx::core::CSettingsGroup* show = FindEffectGroup("show_window_effect");
    if (!shadow || !show)
        return;
    const float time = GetSettingFloat(*show, "time");
    const float shift = GetSettingFloat(*show, "shift_time");
    window.AddEffect(new CWindowChangeShadowEffect(GetSettingColor(*shadow, "no_shadow_color"),
                                                   GetSettingColor(*shadow, "shadow_color"), time, shift, true));
    const kx::graphics::Color own = window.GetColor();
    window.SetColor(GetSettingColor(*show, "begin_color"));
    window.AddEffect(new CColorChangeEffect(own, time, shift));
}

} // namespace game
