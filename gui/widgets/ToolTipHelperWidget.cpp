#include "gui/widgets/ToolTipHelperWidget.h"

#include "core/time/TimeManager.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetManager.h"
#include "gui/Window.h"

#include <cmath>

namespace kx::gui {

namespace {

uint32_t Now() { return uint32_t(core::GetCurrentFrameTime()); }

} // namespace

CToolTipHelperWidget::CToolTipHelperWidget() : CWidget(Id("ToolTipHelperWidget"), 0, BroadcastOnMouseMove)
{
    // Never drawn; input still reaches it.
    SetFlags(FlagHidden);
}

void CToolTipHelperWidget::SetParentWidget(CBaseWidget* parent)
{
    CWidget::SetParentWidget(parent);
    SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
}

bool CToolTipHelperWidget::Inside(const IntVector& pos) const
{
    return pos.X >= 0 && pos.Y >= 0 && float(pos.X) < m_size.X && float(pos.Y) < m_size.Y;
}

CBaseWindow* CToolTipHelperWidget::GetTopWindow()
{
    CBaseWindow* window = CWidgetManager::Instance().GetMainWindow().get();
    while (window && window->GetChildWindow())
        window = window->GetChildWindow().get();
    return window;
}

bool CToolTipHelperWidget::OnMouseMove(const IntVector& pos, int, bool broadcast)
{
    const bool inside = Inside(pos);
    if (!broadcast) {
        if (inside) {
            if (m_hoverStart == 0)
                m_hoverStart = Now() ? Now() : 1; // 0 means not waiting
            m_pointer = pos;
        }
        return false;
    }
    if (!inside)
        Hide();
    return false;
}

void CToolTipHelperWidget::Hide()
{
    if (m_shown)
        if (auto* window = dynamic_cast<CWindow*>(CBaseWindow::Holding(*this)))
            window->HideToolTip();
    m_shown = false;
    m_hoverStart = 0;
}

bool CToolTipHelperWidget::IsOwnerOff() const
{
    for (const CBaseWidget* ancestor = GetParentWidget(); ancestor;) {
        if (ancestor->IsGreyed() || ancestor->HasAnyFlag(FlagHidden))
            return true;
        const auto* widget = dynamic_cast<const CWidget*>(ancestor);
        ancestor = widget ? widget->GetParentWidget() : nullptr;
    }
    return false;
}

void CToolTipHelperWidget::DoUpdate()
{
    // A greyed widget's text says what it would do, not why it cannot: it shows none, and one shown goes as the widget
    // is greyed under the pointer.
    if (IsOwnerOff()) {
        Hide();
        return;
    }
    if (m_hoverStart == 0 || m_shown || Now() - m_hoverStart <= HoverMilliseconds)
        return;
    const FloatVector at = GetAbsPos(false);
    CBaseWindow* holder = CBaseWindow::Holding(*this);
    if (holder && holder == GetTopWindow()) {
        if (auto* window = dynamic_cast<CWindow*>(holder))
            // The offset truncated as before, the sums pinned to the int range instead of overflowing.
            window->ShowToolTip({misc::SaturateTo<int>(double(m_pointer.X) + std::trunc(at.X)),
                                 misc::SaturateTo<int>(double(m_pointer.Y) + std::trunc(at.Y) + BelowPointer)},
                                m_text.GetText());
    }
    m_hoverStart = 0;
    m_shown = true;
}

} // namespace kx::gui
