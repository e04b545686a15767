#pragma once
// Sends a window that is being removed up and out of the screen ("go_up_window_effect"): a draw widget takes
// the window's place in its parent and carries the motion, then removes itself with the window.

#include "gui/Effect.h"

#include <boost/intrusive_ptr.hpp>

namespace game {

class CDrawWindowWidget;

class CGoUpEffect : public kx::gui::CEffect {
public:
    CGoUpEffect();
    ~CGoUpEffect() override;

    void InitWidget(kx::gui::CBaseWidget& widget) override;

    CDrawWindowWidget* GetDrawWidget() const { return m_drawWidget.get(); }

private:
    boost::intrusive_ptr<CDrawWindowWidget> m_drawWidget;
};

// Sets dead every steady window shadow among the widget's effects.
void KillWindowShadows(kx::gui::CBaseWidget& widget);

} // namespace game
