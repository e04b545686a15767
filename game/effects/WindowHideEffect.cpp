#include "game/effects/WindowHideEffect.h"

#include "core/SettingReaders.h"
#include "game/effects/ColorChangeEffect.h"
#include "game/effects/EffectSettings.h"
#include "game/effects/GoUpEffect.h"
#include "game/effects/RemoveWidgetEffect.h"
#include "game/effects/WindowChangeShadowEffect.h"
#include "game/widgets/DrawWindowWidget.h"
#include "gui/BaseWindow.h"

namespace game {

using kx::core::GetSettingColor;
using kx::core::GetSettingFloat;
using kx::gui::CBaseWidget;

CWindowHideEffect::CWindowHideEffect() : CWindowShowHideBaseEffect(u"hide_window_effect") {}

void CWindowHideEffect::InitWidget(CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::InitWidget(widget);
    KillWindowShadows(widget);
    widget.RemFlags(CBaseWidget::FlagDead);
    auto* window = dynamic_cast<kx::gui::CBaseWindow*>(&widget);
    if (!window || !window->GetParentWindow())
        return;
    const boost::intrusive_ptr<CDrawWindowWidget> draw(new CDrawWindowWidget(window));
    const kx::core::CSettingsGroup* shadow = FindEffectGroup("shadow_window_effect");
    const kx::core::CSettingsGroup* hide = FindEffectGroup("hide_window_effect");
    if (!shadow || !hide)
        return;
    const float time = GetSettingFloat(*hide, "time");
    const float shift = GetSettingFloat(*hide, "shift_time");
    draw->AddEffect(new CWindowChangeShadowEffect(GetSettingColor(*shadow, "shadow_color"),
                                                  GetSettingColor(*shadow, "no_shadow_color"), time, shift, false));
    draw->AddEffect(new CWindowShowHideBaseEffect(u"hide_window_effect"));
    draw->AddEffect(new CRemoveWidgetEffect(time + shift));
    draw->AddEffect(new CColorChangeEffect(GetSettingColor(*hide, "end_color"), time, shift));
}

void CWindowHideEffect::UpdateWidget(CBaseWidget& widget)
{
    CWindowShowHideBaseEffect::UpdateWidget(widget);
    SetDead(true);
}

} // namespace game
