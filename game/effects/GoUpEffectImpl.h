#pragma once
// The motion of the go-up effect: eases its widget straight up until it is above the screen.

#include "core/misc/Vector.h"
#include "gui/Effect.h"

namespace game {

class CGoUpEffectImpl : public kx::gui::CEffect {
public:
    explicit CGoUpEffectImpl(float time) : m_duration(time) {}

    void InitWidget(kx::gui::CBaseWidget& widget) override;
    void UpdateWidget(kx::gui::CBaseWidget& widget) override;

private:
    float m_start = 0;
    float m_duration;
    kx::misc::Vector<float> m_from{0, -500};
    kx::misc::Vector<float> m_to{0, 0};
};

} // namespace game
