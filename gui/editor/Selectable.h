#pragma once
// A push button of the time line that can be selected: a press selects it (keeping the modifier keys of that
// press) and tells the parent "selected"; the release does nothing, so no "pressed" is ever sent.

#include "gui/editor/TimeLineWidget.h"
#include "gui/widgets/ButtonWidget.h"

namespace kx::gui {

class CTimeLineWidget::CSelectable : public CButtonWidget {
public:
    CSelectable(const graphics::CImage& image, const Id& id);

    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    virtual void OnSelected();

    void SetSelected(bool selected, bool notify);
    bool IsSelected() const { return m_selected; }
    // ShiftPressed, ControlPressed and AltPressed of the press that selected the item.
    int GetPressModifiers() const { return m_pressModifiers; }

private:
    bool m_selected = false;
    int m_pressModifiers = 0;
};

} // namespace kx::gui
