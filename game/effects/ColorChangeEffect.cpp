/*
 * Blends the widget's colour channel by channel on the effect clock. The constructor leaves the
 * plain delay in m_startTime; InitWidget adds the current time to it and takes the start colour,
 * so it has to run once before the updates. UpdateWidget then computes each colour from the two
 * stored ends, not from the last one set, so rounding does not build up.
 */
#include "game/effects/ColorChangeEffect.h"

#include "core/misc/ValueMath.h"
#include "game/effects/EffectSettings.h"
#include "graphics/ColorOps.h"
#include "gui/BaseWidget.h"

namespace game {

namespace {
kx::graphics::Color Repacked(const kx::graphics::Color& c)
{
    const uint32_t argb = kx::graphics::PackColor(c);
    return {int(argb >> 24), int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
}
} // namespace

kx::graphics::Color BlendColor(const kx::graphics::Color& from, const kx::graphics::Color& to, float f)
{
    // From 0 to 255 at f = 0.5 gives 127.5, which becomes 127.
    const auto channel = [f](int a, int b) { return kx::misc::SaturateTo<int>(float(a) + float(b - a) * f); };
    kx::graphics::Color c(channel(from.a, to.a), channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b));
    c.Clamp();
    return c;
}

CColorChangeEffect::CColorChangeEffect(const kx::graphics::Color& target, float time, float shiftTime)
    : m_target(Repacked(target)), m_startTime(shiftTime), m_duration(time)
{
}

void CColorChangeEffect::InitWidget(kx::gui::CBaseWidget& widget)
{
    m_start = widget.GetColor();
    m_startTime = EffectNow() + m_startTime;
}

void CColorChangeEffect::UpdateWidget(kx::gui::CBaseWidget& widget)
{
    const float t = EffectNow();
    // With a zero duration this branch sets the target at the first update after the delay.
    if (t >= m_startTime + m_duration) {
        widget.SetColor(m_target);
        SetDead(true);
    } else if (m_duration != 0 && t >= m_startTime) {
        widget.SetColor(BlendColor(m_start, m_target, (t - m_startTime) / m_duration));
    }
}

} // namespace game
