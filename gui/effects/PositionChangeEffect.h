#pragma once
// Moves a widget in a straight line from where it stands when the effect is attached to a target offset,
// starting after a delay; ends on the target.

#include "core/misc/Vector.h"
#include "gui/Effect.h"
#include "gui/effects/EffectTimer.h"

namespace kx::gui {

class CPositionChangeEffect : public CEffect {
public:
    // Durations and delays in milliseconds of the group's time (the default group when null).
    CPositionChangeEffect(const misc::Vector<float>& target, float duration, float delay, core::CGroupTimer* group);

    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;
    virtual void OnFinish(CBaseWidget& widget);

private:
    misc::Vector<float> m_target;
    misc::Vector<float> m_start;
    float m_startTime; // the delay until attached, then the time the movement starts
    float m_duration;
    CEffectTimer m_timer;
};

} // namespace kx::gui
