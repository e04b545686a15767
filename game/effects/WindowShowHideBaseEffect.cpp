#include "game/effects/WindowShowHideBaseEffect.h"

#include "core/SettingReaders.h"
#include "core/misc/TextConversion.h"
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

CWindowShowHideBaseEffect::CWindowShowHideBaseEffect(const std::u16string& groupName)
{
    if (const kx::core::CSettingsGroup* group = FindEffectGroup(kx::misc::WideToUtf8(groupName))) {
        kx::core::ReadSettingVector(*group, "begin_scale", m_begin);
        kx::core::ReadSettingVector(*group, "end_scale", m_end);
        kx::core::ReadSettingFloat(*group, "time", m_duration);
        kx::core::ReadSettingFloat(*group, "shift_time", m_start);
    }
}

void CWindowShowHideBaseEffect::InitWidget(CBaseWidget& widget)
{
    m_saved = widget.GetRotation();
    m_start = EffectNow() + m_start;
    m_size = widget.GetSize();
    m_offset = widget.GetOffset();
    widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CWindowShowHideBaseEffect::UpdateWidget(CBaseWidget& widget)
{
    const float t = EffectNow();
    if (t >= m_start + m_duration) {
        widget.SetRotation(m_saved * kx::misc::MatrixScale(m_end.X, m_end.Y));
        widget.SetOffset(m_offset.X + (1 - m_end.X) * m_size.X / 2, m_offset.Y + (1 - m_end.Y) * m_size.Y / 2);
        widget.RemFlags(CBaseWidget::FlagDisabled);
        SetDead(true);
    } else if (m_duration != 0 && t >= m_start) {
        const float f = (t - m_start) / m_duration;
        const Vec s{m_begin.X + (m_end.X - m_begin.X) * f, m_begin.Y + (m_end.Y - m_begin.Y) * f};
        widget.SetOffset(m_offset.X + (1 - s.X) * m_size.X / 2, m_offset.Y + (1 - s.Y) * m_size.Y / 2);
        widget.SetRotation(m_saved * kx::misc::MatrixScale(s.X, s.Y));
    }
}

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
