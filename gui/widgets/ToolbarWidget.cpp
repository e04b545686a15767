/*
 * Moves itself by changing its own offset while a drag is on. A press stores the grabbed point,
 * and each move or release passes through DragTo, which compares the pointer with that point.
 */
#include "gui/widgets/ToolbarWidget.h"

#include "core/settings/SettingsGroup.h"
#include "gui/widgets/ImageWidget.h"

namespace kx::gui {

// Broadcast moves and releases keep a drag going when the pointer gets ahead of the panel.
CToolbarWidget::CToolbarWidget() : CWidget(Id(), 0, BroadcastOnMouseMove | BroadcastOnMouseUp) {}

CToolbarWidget::~CToolbarWidget() = default;

// Positions are relative to the toolbar, so the grabbed point stays fixed during the drag. With an
// offset of 100 and an anchor of 10, a pointer at 15 moves the toolbar to 105.
void CToolbarWidget::DragTo(const IntVector& pos)
{
    SetOffset(float(pos.X) + m_offset.X - m_dragAnchor.X, float(pos.Y) + m_offset.Y - m_dragAnchor.Y);
}

bool CToolbarWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    // Children get the press first; a drag starts only if it is not taken.
    if (CWidget::OnMouseDown(pos, button, keyboardState, broadcast))
        return true;
    if (!m_draggable)
        return false;
    m_dragging = true;
    m_dragAnchor = {float(pos.X), float(pos.Y)};
    return true;
}

bool CToolbarWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    if (m_dragging)
        DragTo(pos);
    return CWidget::OnMouseMove(pos, keyboardState, broadcast);
}

bool CToolbarWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (m_dragging)
        DragTo(pos);
    m_dragging = false;
    return CWidget::OnMouseUp(pos, button, keyboardState, broadcast);
}

void CToolbarWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    if (m_background)
        RemoveWidget(m_background);
    group.ReadValue("draggable", m_draggable);
    m_background = new CImageWidget(Id(group.GetValue("back_image").c_str()), Id(), 0, 0);
    m_background->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    m_background->SetOffset(0, 0);
    m_background->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    // The background's size becomes the toolbar's size.
    const FloatVector size = m_background->GetSize();
    SetSize(size.X, size.Y);
    AddWidget(m_background);
    CWidget::Load(group, templates);
}

} // namespace kx::gui
