#pragma once
// Moves a widget's colour in a straight line from the colour it has when attached to a target colour,
// starting after a delay, on the game's effect clock; ends exactly on the target.

#include "core/misc/Color.h"
#include "gui/Effect.h"

namespace game {

class CColorChangeEffect : public kx::gui::CEffect {
public:
    // The target keeps only what survives packing into A8R8G8B8 (channels limited to 0..255).
    CColorChangeEffect(const kx::graphics::Color& target, float time, float shiftTime);

    void InitWidget(kx::gui::CBaseWidget& widget) override;
    void UpdateWidget(kx::gui::CBaseWidget& widget) override;

private:
    kx::graphics::Color m_target;
    kx::graphics::Color m_start{0, 0, 0, 0};
    float m_startTime;
    float m_duration;
};

// The colour at fraction f of the way from one colour to another: truncated toward zero, then limited to 0..255.
kx::graphics::Color BlendColor(const kx::graphics::Color& from, const kx::graphics::Color& to, float f);

} // namespace game
