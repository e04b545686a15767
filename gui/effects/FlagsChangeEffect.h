#pragma once
// Sets or clears flag bits of a widget once a delay has passed (shows or hides it, enables or disables it).

#include "gui/Effect.h"
#include "gui/effects/EffectTimer.h"

#include <cstdint>

namespace kx::gui {

class CFlagsChangeEffect : public CEffect {
public:
    // set: add the bits, else remove them. The delay is in milliseconds of the group's time.
    CFlagsChangeEffect(uint32_t flags, bool set, float delay, core::CGroupTimer* group);

    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;

private:
    uint32_t m_flags;
    bool m_set;
    float m_startTime;
    CEffectTimer m_timer;
};

} // namespace kx::gui
