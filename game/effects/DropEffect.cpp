/*
 * Moves a window down by a cosine fall with a sine swing added to it. InitWidget takes the
 * window's present offset as the target, so the window must already be in place when the effect is
 * attached. UpdateWidget works out the height from the elapsed time alone.
 */
#include "game/effects/DropEffect.h"

#include "game/effects/EffectSettings.h"
#include "gui/BaseWidget.h"

#include <cmath>

namespace game {

namespace {
// Not pi: the motion was tuned with this value.
constexpr float Pi = 3.1415f;
} // namespace

CDropEffect::CDropEffect() { ReadDropConstants(); }

void CDropEffect::InitWidget(kx::gui::CBaseWidget& widget)
{
    const UpDownConstants& k = GetUpDownConstants();
    m_start = EffectNow();
    m_from = {widget.GetSize().X, -widget.GetSize().Y - 250};
    m_target = widget.GetOffset();
    widget.AddFlags(kx::gui::CBaseWidget::FlagDisabled);
    m_duration = k.sinTime > k.dropTime ? k.sinTime : k.dropTime;
}

void CDropEffect::UpdateWidget(kx::gui::CBaseWidget& widget)
{
    const UpDownConstants& k = GetUpDownConstants();
    const float dt = k.dropTime;
    const float now = EffectNow();
    const float t = now - m_start;
    // With dropTime 600 and sinTime 2000, a is 0 at t = 300 and 1 at t = 2600, where the factor (1
    // - a) squared has faded the swing to nothing.
    float a = (t - dt * 0.5f) / (dt * 0.5f + k.sinTime);
    const float K = k.sinKoef * Pi;
    // The end waits until the swing is near zero, so the step to the exact target is small.
    if (now >= m_start + m_duration && std::fabs(std::sin(a * K)) < 0.1f) {
        widget.SetOffset(m_target.X, m_target.Y);
        widget.RemFlags(kx::gui::CBaseWidget::FlagDisabled);
        SetDead(true);
        return;
    }
    // The window is enabled once the fall is over, while the bounce may still be running.
    if (t >= dt)
        widget.RemFlags(kx::gui::CBaseWidget::FlagDisabled);
    if (dt == 0 || t < 0)
        return;
    float p = t / dt;
    if (p > 1)
        p = 1;
    // Eases from 0 through about 0.5 at half time to about 1; it also scales the swing, which
    // therefore starts from nothing.
    const float h = (1 - std::cos(p * Pi)) * 0.5f;
    if (a < -1)
        a = -1;
    const float y = m_from.Y - (m_from.Y - m_target.Y) * h + std::sin(a * K) * k.sinHeight * h * (1 - a) * (1 - a);
    widget.SetOffset(m_target.X, y);
}

} // namespace game
