/*
 * Lets a window be placed and drawn as a widget, which takes over its offset and size and joins
 * its parent window.
 */
#include "game/widgets/DrawWindowWidget.h"

namespace game {

CDrawWindowWidget::CDrawWindowWidget(boost::intrusive_ptr<kx::gui::CBaseWindow> window)
    : kx::gui::CWidget(Id(), 0, 0), m_window(std::move(window))
{
    if (!m_window)
        return;
    const FloatVector offset = m_window->GetOffset();
    const FloatVector size = m_window->GetSize();
    CBaseWidget::SetOffset(offset.X, offset.Y);
    CBaseWidget::SetSize(size.X, size.Y);
    // Cleared only after the widget has copied it.
    m_window->SetOffset(0, 0);
    if (kx::gui::CBaseWindow* parent = m_window->GetParentWindow())
        parent->AddWidget(WidgetPtr(this));
}

CDrawWindowWidget::~CDrawWindowWidget() = default;

void CDrawWindowWidget::DoDraw(kx::graphics::CRenderer* renderer) const
{
    CWidget::DoDraw(renderer);
    // Drawn last, over the widget's own content.
    if (m_window)
        m_window->Draw(renderer);
}

} // namespace game
