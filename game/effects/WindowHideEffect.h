#pragma once
// The hide effect of windows ("hide_window_effect"): a draw widget takes the window's place in its parent and
// carries the scale, the fading shadow and the colour towards "end_color", then removes itself with the window.

#include "game/effects/WindowShowHideBaseEffect.h"

namespace game {

class CWindowHideEffect : public CWindowShowHideBaseEffect {
public:
    CWindowHideEffect();
    void InitWidget(kx::gui::CBaseWidget& widget) override;
    void UpdateWidget(kx::gui::CBaseWidget& widget) override;
};

} // namespace game
