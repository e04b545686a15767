/*
 * Animates a widget from values captured once, so the steps of successive frames do not
 * accumulate. The constructor takes scales, duration and delay from the settings, InitWidget
 * captures the widget's rotation, size and offset, and UpdateWidget computes each frame from
 * these. InitWidget therefore has to run before the first UpdateWidget.
 */
#include "game/effects/WindowShowHideBaseEffect.h"

#include "core/settings/SettingReaders.h"
#include "core/text/TextConversion.h"
#include "game/effects/EffectSettings.h"
#include "gui/BaseWidget.h"

namespace game {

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
    // Up to here m_start holds the delay, from here on the absolute start time, so this may run
    // only once per object.
    m_start = EffectNow() + m_start;
    m_size = widget.GetSize();
    m_offset = widget.GetOffset();
    widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CWindowShowHideBaseEffect::UpdateWidget(CBaseWidget& widget)
{
    const float t = EffectNow();
    // Tested first, so the last frame uses m_end exactly and a zero duration ends here without
    // reaching the division. Before m_start neither branch runs.
    if (t >= m_start + m_duration) {
        widget.SetRotation(m_saved * kx::misc::MatrixScale(m_end.X, m_end.Y));
        widget.SetOffset(m_offset.X + (1 - m_end.X) * m_size.X / 2, m_offset.Y + (1 - m_end.Y) * m_size.Y / 2);
        widget.RemFlags(CBaseWidget::FlagDisabled);
        SetDead(true);
    } else if (m_duration != 0 && t >= m_start) {
        const float f = (t - m_start) / m_duration;
        const Vec s{m_begin.X + (m_end.X - m_begin.X) * f, m_begin.Y + (m_end.Y - m_begin.Y) * f};
        // Keeps the centre in place: a width of 200 at scale 0.5 moves the offset by (1 - 0.5) *
        // 200 / 2 = 50.
        widget.SetOffset(m_offset.X + (1 - s.X) * m_size.X / 2, m_offset.Y + (1 - s.Y) * m_size.Y / 2);
        widget.SetRotation(m_saved * kx::misc::MatrixScale(s.X, s.Y));
    }
}

bool CWindowShowHideBaseEffect::ReadFade(const char* group, const char* colorKey, Fade& out)
{
    const kx::core::CSettingsGroup* shadow = FindEffectGroup("shadow_window_effect");
    const kx::core::CSettingsGroup* own = FindEffectGroup(group);
    // Both groups are looked up before anything is stored, so out is untouched when the result is
    // false.
    if (!shadow || !own)
        return false;
    out.shadow = kx::core::GetSettingColor(*shadow, "shadow_color");
    out.noShadow = kx::core::GetSettingColor(*shadow, "no_shadow_color");
    out.color = kx::core::GetSettingColor(*own, colorKey);
    // Channels written past 255 (or below 0) in the effect file would carry out of range through the fades.
    out.shadow.Clamp();
    out.noShadow.Clamp();
    out.color.Clamp();
    out.time = kx::core::GetSettingFloat(*own, "time");
    out.shift = kx::core::GetSettingFloat(*own, "shift_time");
    return true;
}

} // namespace game
