/*
 * Splits the work between update and draw: PreDrawWidget computes the colour from the clock and
 * fills the screen, while UpdateWidget only watches for the end. m_start holds the delay until
 * InitWidget adds the current time, so that must happen once, before the first draw.
 */
#include "game/effects/WindowChangeShadowEffect.h"

#include "game/effects/ColorChangeEffect.h"
#include "game/effects/EffectSettings.h"
#include "game/effects/WindowShadowEffect.h"
#include "graphics/Renderer.h"
#include "gui/BaseWidget.h"

#include <algorithm>

namespace game {

CWindowChangeShadowEffect::CWindowChangeShadowEffect(const kx::graphics::Color& from, const kx::graphics::Color& to,
                                                     float time, float shiftTime, bool leaveShadow)
    : m_from(from), m_to(to), m_start(shiftTime), m_duration(time), m_leaveShadow(leaveShadow)
{
}

void CWindowChangeShadowEffect::InitWidget(kx::gui::CBaseWidget&) { m_start = EffectNow() + m_start; }

void CWindowChangeShadowEffect::UpdateWidget(kx::gui::CBaseWidget& widget)
{
    if (EffectNow() < m_start + m_duration)
        return;
    SetDead(true);
    // The steady shadow takes its colour from its own settings group, not from m_to.
    if (m_leaveShadow)
        widget.AddEffect(new CWindowShadowEffect());
}

bool CWindowChangeShadowEffect::PreDrawWidget(const kx::gui::CBaseWidget&, kx::graphics::CRenderer* renderer)
{
    const float now = EffectNow();
    // Nothing is drawn during the delay. A zero duration draws nothing at all, which also keeps it
    // out of the division below.
    if (IsDead() || !renderer || m_duration == 0 || now < m_start)
        return IsDead();
    // A frame drawn after the end but before the update that ends the effect shows the final colour.
    const float t = (std::min(now, m_start + m_duration) - m_start) / m_duration;
    // FillScreen changes the current matrix, so the state is restored for whatever is drawn next.
    renderer->PushState();
    FillScreen(*renderer, BlendColor(m_from, m_to, t));
    renderer->PopState();
    return false;
}

} // namespace game
