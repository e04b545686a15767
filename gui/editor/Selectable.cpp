/*
 * Selects a button on press and reports it to the parent. Selection is shown through the button's
 * own states: StatePressed stands for selected and StateNormal for not selected, with a fade
 * between them.
 */
#include "gui/editor/Selectable.h"

namespace kx::gui {

CTimeLineWidget::CSelectable::CSelectable(const graphics::CImage& image, const Id& id)
    : CButtonWidget(image, nullptr, id, 0, 0)
{
}

bool CTimeLineWidget::CSelectable::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState,
                                               bool broadcast)
{
    const bool handled = CButtonWidget::OnMouseDown(pos, button, keyboardState, broadcast);
    // A press that does not bring the button to StatePressed changes neither the selection nor the
    // stored modifiers.
    if (handled && GetButtonState() == StatePressed) {
        // Stored before SetSelected, whose notice may lead the parent to read them.
        m_pressModifiers = keyboardState;
        SetSelected(true, true);
    }
    return handled;
}

bool CTimeLineWidget::CSelectable::OnMouseUp(const IntVector&, MouseButtons, int, bool) { return true; }

void CTimeLineWidget::CSelectable::OnSelected()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("selected", this);
}

void CTimeLineWidget::CSelectable::SetSelected(bool selected, bool notify)
{
    m_selected = selected;
    BeginStateFade(GetButtonStateInt(), selected ? StatePressed : StateNormal);
    // Deselecting sends no notice, even with notify set.
    if (selected && notify)
        OnSelected();
}

} // namespace kx::gui
