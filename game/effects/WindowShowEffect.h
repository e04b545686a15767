#pragma once
// The show effect of windows ("show_window_effect"): the scale, a shadow that darkens in and stays, and the
// window's colour coming back from "begin_color".

#include "game/effects/WindowShowHideBaseEffect.h"

namespace game {

class CWindowShowEffect : public CWindowShowHideBaseEffect {
public:
    CWindowShowEffect();
    void InitWidget(kx::gui::CBaseWidget& widget) override;
};

} // namespace game
