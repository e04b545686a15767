#pragma once
// Drops a window in from above the screen onto its place with an eased fall and a fading bounce
// ("drop_window_effect"). Its timing comes from the shared up-and-down constants.

#include "core/misc/Vector.h"
#include "gui/Effect.h"

namespace game {

class CDropEffect : public kx::gui::CEffect {
public:
    CDropEffect();

    void InitWidget(kx::gui::CBaseWidget& widget) override;
    void UpdateWidget(kx::gui::CBaseWidget& widget) override;

private:
    float m_start = 0;
    float m_duration = 0;
    kx::misc::Vector<float> m_from{0, -500};
    kx::misc::Vector<float> m_target{0, 0};
};

} // namespace game
