#pragma once
// Sends a window that is being removed up and out of the screen ("go_up_window_effect"): a draw widget takes
// the window's place in its parent and carries the motion, then removes itself with the window.

#include "gui/Effect.h"

namespace game {

// The draw widget is held by the window's parent only: the window holds this effect and the draw widget holds
// the window, so a reference from here would keep all three alive for good.
class CGoUpEffect : public kx::gui::CEffect {
public:
    CGoUpEffect();

    void InitWidget(kx::gui::CBaseWidget& widget) override;
};

// Sets dead every steady window shadow among the widget's effects.
void KillWindowShadows(kx::gui::CBaseWidget& widget);

} // namespace game
