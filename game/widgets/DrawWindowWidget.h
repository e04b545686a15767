#pragma once
// Stands in for a window that is leaving the screen: it takes the window's place in the window's parent window
// and draws the window as its own content, so effects on this widget (scale, colour, motion, removal) act on
// the window's picture after the window itself has gone. It keeps the window alive until it is dropped.

#include "gui/BaseWindow.h"
#include "gui/Widget.h"

namespace game {

class CDrawWindowWidget : public kx::gui::CWidget {
public:
    // An empty pointer, or a window without a parent window, gives an empty widget that is added nowhere.
    explicit CDrawWindowWidget(boost::intrusive_ptr<kx::gui::CBaseWindow> window);
    ~CDrawWindowWidget() override;

    void DoDraw(kx::graphics::CRenderer* renderer) const override;

    kx::gui::CBaseWindow* GetWindow() const { return m_window.get(); }

private:
    boost::intrusive_ptr<kx::gui::CBaseWindow> m_window;
};

} // namespace game
