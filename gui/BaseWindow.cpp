#include "gui/BaseWindow.h"

#include "core/Logger.h"
#include "gui/Platform.h"
#include "platform/SystemIntegration.h"
#include "gui/Widget.h"

namespace kx::gui {

namespace {

bool IsOff(const CBaseWidget& w)
{
    return w.HasAnyFlag(CBaseWidget::FlagDisabled | CBaseWidget::FlagDead);
}

} // namespace

CBaseWindow::CBaseWindow(const Id& id) : CBaseWidget(id) {}

CBaseWindow::~CBaseWindow()
{
    if (m_ChildWindow && m_ChildWindow->m_ParentWindow == this)
        m_ChildWindow->m_ParentWindow = nullptr;
}

CBaseWidget::FloatVector CBaseWindow::GetAbsPos(bool withWindowOffset) const
{
    if (!withWindowOffset)
        return {0, 0};
    FloatVector pos = m_Offset;
    if (m_ParentWindow) {
        const FloatVector parent = m_ParentWindow->GetAbsPos(true);
        pos.X += parent.X;
        pos.Y += parent.Y;
    }
    return pos;
}

void CBaseWindow::SetChildFocused(CWidget* widget)
{
    if (widget == m_FocusedWidget)
        return;
    if (m_FocusedWidget && !IsOff(*m_FocusedWidget))
        m_FocusedWidget->SetFocused(false);
    if (widget && !IsOff(*widget))
        widget->SetFocused(true);
    m_FocusedWidget = widget;
}

void CBaseWindow::DropFocusWithin(const CWidget& subtreeRoot)
{
    for (const CBaseWidget* node = m_FocusedWidget; node;) {
        if (node == &subtreeRoot) {
            m_FocusedWidget = nullptr;
            return;
        }
        const auto* widget = dynamic_cast<const CWidget*>(node);
        node = widget ? widget->GetParentWidget() : nullptr;
    }
}

// --- child window -------------------------------------------------------------------------------------------

void CBaseWindow::AddChildWindow(const WindowPtr& window)
{
    if (!window)
        return;
    m_ChildWindow = window;
    window->m_ParentWindow = this;
    window->OnWindowOpened();
}

void CBaseWindow::RemoveChildWindow()
{
    if (!m_ChildWindow || !m_ChildWindow->OnWindowClosing())
        return;
    if (m_ChildWindow->m_ParentWindow == this)
        m_ChildWindow->m_ParentWindow = nullptr;
    m_ChildWindow.reset();
}

int CBaseWindow::DoModal(const WindowPtr& window)
{
    const WindowPtr keep = window;
    AddChildWindow(window);
    if (core::CSystemIntegration* platform = GetSystemIntegration())
        platform->RunNested();
    else
        KX_LOG("gui", diag::LogError, "DoModal: no platform message loop to run");
    RemoveChildWindow();
    return window ? window->m_ModalResult : 0;
}

void CBaseWindow::EndModal(int result)
{
    m_ModalResult = result;
    if (core::CSystemIntegration* platform = GetSystemIntegration())
        platform->BreakNested();
}

// --- input --------------------------------------------------------------------------------------------------

// With a child window the event is the child's (when it can take it) and consumed either way. Otherwise the
// focused widget gets it first, then the children that asked for it by broadcast.
template <class Deliver>
bool CBaseWindow::DeliverKey(Deliver deliver)
{
    if (m_ChildWindow) {
        const WindowPtr child = m_ChildWindow;
        if (!IsOff(*child))
            deliver(static_cast<CBaseWidget&>(*child));
        return true;
    }
    return false;
}

bool CBaseWindow::OnChar(uint16_t character, int state, uint32_t keyData, bool broadcast)
{
    if (DeliverKey([&](CBaseWidget& w) { w.OnChar(character, state, keyData, broadcast); }))
        return true;
    bool handled = false;
    if (const boost::intrusive_ptr<CWidget> focused = m_FocusedWidget; focused && !IsOff(*focused))
        handled = focused->OnChar(character, state, keyData, broadcast);
    CBaseWidget::OnChar(character, state, keyData, broadcast);
    return handled;
}

bool CBaseWindow::OnKeyDown(int key, int state, uint32_t keyData, bool broadcast)
{
    if (DeliverKey([&](CBaseWidget& w) { w.OnKeyDown(key, state, keyData, broadcast); }))
        return true;
    bool handled = false;
    if (const boost::intrusive_ptr<CWidget> focused = m_FocusedWidget; focused && !IsOff(*focused))
        handled = focused->OnKeyDown(key, state, keyData, broadcast);
    CBaseWidget::OnKeyDown(key, state, keyData, broadcast);
    return handled;
}

bool CBaseWindow::OnKeyUp(int key, int state, uint32_t keyData, bool broadcast)
{
    if (DeliverKey([&](CBaseWidget& w) { w.OnKeyUp(key, state, keyData, broadcast); }))
        return true;
    bool handled = false;
    if (const boost::intrusive_ptr<CWidget> focused = m_FocusedWidget; focused && !IsOff(*focused))
        handled = focused->OnKeyUp(key, state, keyData, broadcast);
    CBaseWidget::OnKeyUp(key, state, keyData, broadcast);
    return handled;
}

// A child window is modal: it gets the event in its own coordinates and the window's own widgets get nothing,
// wherever the pointer is.
template <class Deliver, class Route>
bool CBaseWindow::DeliverMouse(const IntVector& pos, Deliver deliver, Route route)
{
    if (m_ChildWindow) {
        const WindowPtr child = m_ChildWindow;
        if (!IsOff(*child))
            deliver(*child, child->AdaptPos(pos));
        return true;
    }
    return route();
}

bool CBaseWindow::OnMouseMove(const IntVector& pos, int state, bool broadcast)
{
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnMouseMove(p, state, broadcast); },
        [&] { return RouteOnMouseMove(pos, state, broadcast); });
}

bool CBaseWindow::OnMouseDown(const IntVector& pos, MouseButtons button, int state, bool broadcast)
{
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnMouseDown(p, button, state, broadcast); },
        [&] { return RouteOnMouseDown(pos, button, state, broadcast); });
}

bool CBaseWindow::OnMouseUp(const IntVector& pos, MouseButtons button, int state, bool broadcast)
{
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnMouseUp(p, button, state, broadcast); },
        [&] { return RouteOnMouseUp(pos, button, state, broadcast); });
}

bool CBaseWindow::OnDoubleClick(const IntVector& pos, int state, bool broadcast)
{
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnDoubleClick(p, state, broadcast); },
        [&] { return RouteOnDoubleClick(pos, state, broadcast); });
}

bool CBaseWindow::OnMouseWheel(const IntVector& pos, int steps, int state, bool broadcast)
{
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnMouseWheel(p, steps, state, broadcast); },
        [&] { return RouteOnMouseWheel(pos, steps, state, broadcast); });
}

// --- frame --------------------------------------------------------------------------------------------------

void CBaseWindow::DoDraw(graphics::CRenderer* renderer) const
{
    if (!HasAnyFlag(FlagHidden))
        CBaseWidget::DoDraw(renderer);
    if (m_ChildWindow)
        m_ChildWindow->Draw(renderer);
}

void CBaseWindow::DoUpdate()
{
    CBaseWidget::DoUpdate();
    if (m_ChildWindow && m_ChildWindow->HasAnyFlag(FlagDead))
        RemoveChildWindow();
    if (const WindowPtr child = m_ChildWindow)
        child->Update();
}

} // namespace kx::gui
