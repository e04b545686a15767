#pragma once
// Fades a widget's colour from the one it has when the effect is attached to a target colour, channel by
// channel, starting after a delay; ends on the target.

#include "core/misc/Color.h"
#include "gui/Effect.h"
#include "gui/effects/EffectTimer.h"

namespace kx::gui {

class CColorChangeEffect : public CEffect {
public:
    // Durations and delays in milliseconds of the group's time (the default group when null).
    CColorChangeEffect(const graphics::Color& target, float duration, float delay, core::CGroupTimer* group);

    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;

private:
    graphics::Color m_target;
    graphics::Color m_start;
    float m_startTime;
    float m_duration;
    CEffectTimer m_timer;
};

} // namespace kx::gui
