#pragma once
// A panel with a background image that the user drags inside its parent: presses none of its children
// takes start a drag, and the grabbed point then follows the pointer. It is not kept on the screen.

#include "gui/Widget.h"

namespace kx::gui {

class CImageWidget;

class CToolbarWidget : public CWidget {
public:
    CToolbarWidget();
    ~CToolbarWidget() override;

    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;

    bool IsDraggable() const { return m_draggable; }
    bool IsDragging() const { return m_dragging; }

private:
    void DragTo(const IntVector& pos);

    bool m_draggable = true;
    bool m_dragging = false;
    FloatVector m_dragAnchor;
    boost::intrusive_ptr<CImageWidget> m_background;
};

} // namespace kx::gui
