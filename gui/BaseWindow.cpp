/*
 * Runs a window: who gets input, what is drawn on top, and how one window opens another. An open
 * child window takes all keys and pointer events; otherwise keys go to the focused widget and then
 * the base class, and pointer events go to the raised widget and then the ordinary routing.
 * DoModal opens a child window and runs a nested message loop until EndModal breaks it. DoDraw
 * paints in the matching order, with the raised widget over the others and the child window last,
 * and DoUpdate drops a raised widget or child window that is no longer valid.
 */
#include "gui/BaseWindow.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/misc/VectorMath.h"
#include "core/settings/AttributeCheck.h"
#include "core/time/ScriptTimeLimit.h"
#include "graphics/Renderer.h"
#include "gui/Platform.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "gui/widgets/EditWidget.h"
#include "platform/SystemIntegration.h"

#include <algorithm>

namespace kx::gui {

namespace {

// Either flag is enough. FlagHidden is not part of the test, so callers that care about visibility
// check it themselves.
bool IsOff(const CBaseWidget& w) { return w.HasAnyFlag(CBaseWidget::FlagDisabled | CBaseWidget::FlagDead); }

// Modal runs in progress (nested loops of DoModal), for EndModal to know whether it has one to end.
int g_modalRuns = 0;
// Counts by scope, so nested runs add up and the count is restored even if the loop is left by an
// exception.
struct ModalRun {
    ModalRun() { ++g_modalRuns; }
    ~ModalRun() { --g_modalRuns; }
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;
};

} // namespace

CBaseWindow::CBaseWindow(const Id& id) : CBaseWidget(id) {}

CBaseWindow::~CBaseWindow()
{
    // The child may outlive this window through other references, so its back pointer must not be
    // left dangling. It is cleared only while it still points here, since another window may have
    // taken the child over.
    if (m_childWindow && m_childWindow->m_parentWindow == this)
        m_childWindow->m_parentWindow = nullptr;
}

CBaseWidget::FloatVector CBaseWindow::GetAbsPos(bool withWindowOffset) const
{
    if (!withWindowOffset)
        return {0, 0};
    // Offsets add up through the parent windows: a window at (100, 50) whose parent stands at (20,
    // 10) gives (120, 60). Rotation is not taken into account.
    FloatVector pos = m_offset;
    if (m_parentWindow) {
        const FloatVector parent = m_parentWindow->GetAbsPos(true);
        pos.X += parent.X;
        pos.Y += parent.Y;
    }
    return pos;
}

CWidget* CBaseWindow::GetFocusedWidget() const { return m_focusedWidget.Get(); }

// The old widget is told before the new one, and m_focusedWidget changes last, so during both
// SetFocused calls GetFocusedWidget still names the old one. A disabled or dead widget is not
// told, yet it is still recorded as focused. Null clears the focus.
void CBaseWindow::SetChildFocused(CWidget* widget)
{
    CWidget* focused = m_focusedWidget.Get();
    if (widget == focused)
        return;
    if (focused && !IsOff(*focused))
        focused->SetFocused(false);
    if (widget && !IsOff(*widget))
        widget->SetFocused(true);
    m_focusedWidget = widget;
}

// Climbs from the focused widget toward the root and forgets the focus if it meets subtreeRoot,
// which may be the focused widget itself. This relies on the parent links inside the subtree still
// being in place. The widget gets no SetFocused(false).
void CBaseWindow::DropFocusWithin(const CWidget& subtreeRoot)
{
    for (const CBaseWidget* node = m_focusedWidget.Get(); node;) {
        if (node == &subtreeRoot) {
            m_focusedWidget = nullptr;
            return;
        }
        const auto* widget = dynamic_cast<const CWidget*>(node);
        node = widget ? widget->GetParentWidget() : nullptr;
    }
}

namespace {

// Children are listed front-most first and, within a layer, the last added first: from the back is the load order.
CWidget* FirstEditField(const CBaseWidget& parent)
{
    const CBaseWidget::WidgetList& children = parent.GetWidgets();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CWidget& child = **it;
        // Skips the whole subtree, so a field inside a hidden or disabled panel is not found.
        if (child.HasAnyFlag(CBaseWidget::FlagHidden) || IsOff(child))
            continue;
        // Tested before descending: a field comes ahead of anything nested in it, and a panel's
        // fields come ahead of those of the panel's later siblings.
        if (dynamic_cast<CEditWidget*>(&child))
            return &child;
        if (CWidget* inner = FirstEditField(child))
            return inner;
    }
    return nullptr;
}

} // namespace

void CBaseWindow::FocusFirstEditField()
{
    // A focus already set, for instance while the window was opening, is kept.
    if (m_focusedWidget.Get())
        return;
    if (CWidget* field = FirstEditField(*this))
        SetChildFocused(field);
}

// --- child window -------------------------------------------------------------------------------------------

void CBaseWindow::AddChildWindow(const WindowPtr& window)
{
    if (!window)
        return;
    m_childWindow = window;
    window->m_parentWindow = this;
    // Called once both links are set, so the handler can already reach the parent. The edit field
    // is focused afterwards, so that a focus chosen by the handler wins.
    window->OnWindowOpened();
    window->FocusFirstEditField();
}

void CBaseWindow::RemoveChildWindow()
{
    // The child can refuse by returning false from OnWindowClosing; it then stays open with both
    // links intact.
    if (!m_childWindow || !m_childWindow->OnWindowClosing())
        return;
    if (m_childWindow->m_parentWindow == this)
        m_childWindow->m_parentWindow = nullptr;
    m_childWindow.reset();
}

int CBaseWindow::DoModal(const WindowPtr& window)
{
    // Without a window nothing would end the run but some other window's EndModal, and no result can be read.
    if (!window) {
        KX_LOG("gui", diag::LogWarning, "DoModal: no window given");
        return 0;
    }
    // Keeps the window alive after RemoveChildWindow drops the m_childWindow reference, because
    // its result is read after that.
    const WindowPtr keep = window;
    AddChildWindow(window);
    if (core::CSystemIntegration* platform = GetSystemIntegration()) {
        const ModalRun running;
        // The nested loop is the game's own: its frames' calls into scripts are timed each on their own.
        const core::CScriptTimeLimit::Pause waiting;
        platform->RunNested();
    } else {
        KX_LOG("gui", diag::LogError, "DoModal: no platform message loop to run");
    }
    RemoveChildWindow();
    // The result is read from the opened window itself, so EndModal has to be called on that
    // window. Called on another one, it still breaks the loop but stores its number elsewhere.
    return window->m_modalResult;
}

void CBaseWindow::EndModal(int result)
{
    // Outside a modal run the loop to break would be the game's own: the game would quit.
    if (g_modalRuns == 0) {
        KX_LOG("gui", diag::LogWarning, "EndModal(%d): no modal run to end", result);
        return;
    }
    // Stored before the loop is broken, since DoModal reads it once the loop returns.
    m_modalResult = result;
    if (core::CSystemIntegration* platform = GetSystemIntegration())
        platform->BreakNested();
}

// --- input --------------------------------------------------------------------------------------------------

// With a child window the event is the child's (when it can take it) and consumed either way. Otherwise the
// focused widget gets it first, then the children that asked for it by broadcast.
template <class Deliver>
bool CBaseWindow::DeliverKey(Deliver deliver)
{
    if (m_childWindow) {
        // A second reference, because the handler may close the child and so empty m_childWindow
        // during the call.
        const WindowPtr child = m_childWindow;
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
    // The focused widget is held for the call, as its handler may remove it from the tree. Only
    // its answer is returned: the base class's pass over the children runs whatever that answer
    // was, and its result is dropped.
    if (const boost::intrusive_ptr<CWidget> focused = m_focusedWidget.Get(); focused && !IsOff(*focused))
        handled = focused->OnChar(character, state, keyData, broadcast);
    CBaseWidget::OnChar(character, state, keyData, broadcast);
    return handled;
}

bool CBaseWindow::OnKeyDown(int key, int state, uint32_t keyData, bool broadcast)
{
    if (DeliverKey([&](CBaseWidget& w) { w.OnKeyDown(key, state, keyData, broadcast); }))
        return true;
    bool handled = false;
    if (const boost::intrusive_ptr<CWidget> focused = m_focusedWidget.Get(); focused && !IsOff(*focused))
        handled = focused->OnKeyDown(key, state, keyData, broadcast);
    CBaseWidget::OnKeyDown(key, state, keyData, broadcast);
    return handled;
}

bool CBaseWindow::OnKeyUp(int key, int state, uint32_t keyData, bool broadcast)
{
    if (DeliverKey([&](CBaseWidget& w) { w.OnKeyUp(key, state, keyData, broadcast); }))
        return true;
    bool handled = false;
    if (const boost::intrusive_ptr<CWidget> focused = m_focusedWidget.Get(); focused && !IsOff(*focused))
        handled = focused->OnKeyUp(key, state, keyData, broadcast);
    CBaseWidget::OnKeyUp(key, state, keyData, broadcast);
    return handled;
}

// A child window is modal: it gets the event in its own coordinates and the window's own widgets get nothing,
// wherever the pointer is.
template <class Deliver, class Route>
bool CBaseWindow::DeliverMouse(const IntVector& pos, Deliver deliver, Route route)
{
    // AdaptPos takes the point from this window's coordinates to the child's: with an unrotated
    // child at (100, 50), (130, 70) becomes (30, 20). The child repeats the step for a child
    // window of its own, so the event ends at the innermost one.
    if (m_childWindow) {
        const WindowPtr child = m_childWindow;
        if (!IsOff(*child))
            deliver(*child, child->AdaptPos(pos));
        return true;
    }
    return route();
}

bool CBaseWindow::OnMouseMove(const IntVector& pos, int state, bool broadcast)
{
    // The || stops at the raised widget when the point lies in it, so widgets underneath hear
    // nothing. OfferRaised declines broadcasts, which is why the handler is given false.
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnMouseMove(p, state, broadcast); },
        [&] {
            return OfferRaised(pos, broadcast,
                               [&](CWidget& w, const IntVector& p) { w.OnMouseMove(p, state, false); }) ||
                   RouteOnMouseMove(pos, state, broadcast);
        });
}

bool CBaseWindow::OnMouseDown(const IntVector& pos, MouseButtons button, int state, bool broadcast)
{
    // A press outside the raised widget is not swallowed: it goes on to the ordinary routing.
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnMouseDown(p, button, state, broadcast); },
        [&] {
            return OfferRaised(pos, broadcast,
                               [&](CWidget& w, const IntVector& p) { w.OnMouseDown(p, button, state, false); }) ||
                   RouteOnMouseDown(pos, button, state, broadcast);
        });
}

bool CBaseWindow::OnMouseUp(const IntVector& pos, MouseButtons button, int state, bool broadcast)
{
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnMouseUp(p, button, state, broadcast); },
        [&] {
            return OfferRaised(pos, broadcast,
                               [&](CWidget& w, const IntVector& p) { w.OnMouseUp(p, button, state, false); }) ||
                   RouteOnMouseUp(pos, button, state, broadcast);
        });
}

bool CBaseWindow::OnDoubleClick(const IntVector& pos, int state, bool broadcast)
{
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnDoubleClick(p, state, broadcast); },
        [&] {
            return OfferRaised(pos, broadcast,
                               [&](CWidget& w, const IntVector& p) { w.OnDoubleClick(p, state, false); }) ||
                   RouteOnDoubleClick(pos, state, broadcast);
        });
}

bool CBaseWindow::OnMouseWheel(const IntVector& pos, int steps, int state, bool broadcast)
{
    // Over a raised widget the wheel is consumed whatever its handler returns, so what lies behind
    // does not scroll.
    return DeliverMouse(
        pos, [&](CBaseWindow& c, const IntVector& p) { c.OnMouseWheel(p, steps, state, broadcast); },
        [&] {
            return OfferRaised(pos, broadcast,
                               [&](CWidget& w, const IntVector& p) { w.OnMouseWheel(p, steps, state, false); }) ||
                   RouteOnMouseWheel(pos, steps, state, broadcast);
        });
}

// --- raised widget ------------------------------------------------------------------------------------------

CBaseWindow* CBaseWindow::Holding(CWidget& widget)
{
    // Starts at the parent, so a window passed in is not its own holder. Null means that the chain
    // of parents ends before any window, as for a widget not yet added to one.
    CBaseWidget* ancestor = widget.GetParentWidget();
    while (ancestor) {
        if (auto* window = dynamic_cast<CBaseWindow*>(ancestor))
            return window;
        auto* asWidget = dynamic_cast<CWidget*>(ancestor);
        ancestor = asWidget ? asWidget->GetParentWidget() : nullptr;
    }
    return nullptr;
}

void CBaseWindow::Raise(CWidget& widget)
{
    if (m_raised.get() == &widget)
        return;
    // One widget at most is raised per window. The window's pointer and the widget's own flag must
    // change together: the flag makes the ordinary drawing pass skip the widget, and the pointer
    // makes the window draw it.
    if (m_raised)
        m_raised->m_raised = false;
    m_raised = &widget;
    widget.m_raised = true;
}

void CBaseWindow::Lower(CWidget& widget)
{
    // A late call for a widget already replaced by another must not lower the new one.
    if (m_raised.get() != &widget)
        return;
    widget.m_raised = false;
    m_raised.reset();
}

// Fills path with the ancestors strictly between this window and the raised widget, outermost
// first: for window, panel, box, list it holds panel and box. A direct child gives an empty path
// and true. Whether the raised widget itself is hidden is left to the callers. On false the path
// may be partly filled and must not be used.
bool CBaseWindow::RaisedPath(std::vector<const CBaseWidget*>& path) const
{
    path.clear();
    if (!m_raised || m_raised->HasAnyFlag(FlagDead))
        return false;
    const CBaseWidget* ancestor = m_raised->GetParentWidget();
    while (ancestor != this) {
        const auto* asWidget = dynamic_cast<const CWidget*>(ancestor);
        // Also catches a widget taken out of this window: its chain ends in null, the cast gives
        // null, and the climb stops.
        if (!asWidget || asWidget->HasAnyFlag(FlagDead | FlagHidden))
            return false;
        path.push_back(asWidget);
        ancestor = asWidget->GetParentWidget();
    }
    std::reverse(path.begin(), path.end());
    return true;
}

CWidget* CBaseWindow::GetRaised() const
{
    // Null as soon as the widget cannot be reached, even though m_raised stays set until the next
    // DoUpdate lowers it.
    std::vector<const CBaseWidget*> path;
    return RaisedPath(path) ? m_raised.get() : nullptr;
}

template <class Deliver>
bool CBaseWindow::OfferRaised(const IntVector& pos, bool broadcast, Deliver deliver)
{
    std::vector<const CBaseWidget*> path;
    if (broadcast || !RaisedPath(path) || m_raised->HasAnyFlag(FlagHidden) || IsOff(*m_raised))
        return false;
    // Goes down one level at a time: with an unrotated panel at (100, 50) and a list at (10, 20)
    // in it, (130, 90) becomes (30, 40) and then (20, 20). The ancestors' own bounds are not
    // tested, so a list hanging out of its panel still gets the pointer.
    IntVector local = pos;
    for (const CBaseWidget* ancestor : path)
        local = ancestor->AdaptPos(local);
    local = m_raised->AdaptPos(local);
    if (!m_raised->IsContains(local))
        return false;
    // Held: the handler may lower it or remove it from the tree.
    const boost::intrusive_ptr<CWidget> raised = m_raised;
    deliver(*raised, local);
    return true;
}

// --- frame --------------------------------------------------------------------------------------------------

void CBaseWindow::DoDraw(graphics::CRenderer* renderer) const
{
    // Hiding affects only the window's own widgets; its child window is still drawn.
    if (!HasAnyFlag(FlagHidden)) {
        CBaseWidget::DoDraw(renderer);
        std::vector<const CBaseWidget*> path;
        if (RaisedPath(path) && !m_raised->HasAnyFlag(FlagHidden)) {
            // Placed as its ancestors would have placed it, without their clipping: that is what lets a list
            // hang below a small panel.
            renderer->PushState();
            for (const CBaseWidget* ancestor : path)
                ancestor->ApplyPlacement(renderer);
            m_raised->Draw(renderer);
            renderer->PopState();
        }
    }
    // Drawn inside this window's placement, so the child's offset counts from this window's
    // corner, as in GetAbsPos and DeliverMouse.
    if (m_childWindow)
        m_childWindow->Draw(renderer);
}

void CBaseWindow::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    CBaseWidget::Load(group, templates);
    m_loadedFrom = core::DescribePlace(group);
    // A fresh load brings new places, so the next update checks them again.
    m_layoutChecked = false;
}

void CBaseWindow::CheckLayoutOnScreen()
{
    // Set before any early return, so the check runs once per load and not on each frame.
    m_layoutChecked = true;
    // Windows open on the screen: a child window's place counts from its parent's corner.
    FloatVector corner(0, 0);
    for (const CBaseWindow* window = this; window; window = window->GetParentWindow())
        corner += window->GetOffset();
    const IntVector screen = CWindow::GetDesignResolution();
    size_t right = 0, bottom = 0;
    for (const auto& child : GetWidgets()) {
        // Only places chosen by the layout are judged; a widget with its own x or y may be off the
        // screen on purpose.
        if (child->HasAnyFlag(FlagHidden) || child->IsPlacedByXml())
            continue;
        const FloatVector at = corner + child->GetOffset();
        // Compares the top left corner only, so a widget partly in view is not counted. On a
        // screen 1000 wide, a corner at 300 and an offset of 700 give 1000, which counts as past
        // the edge.
        right += at.X >= float(screen.X) ? 1 : 0;
        // A widget past both edges counts only as right, so the sum counts each widget once.
        bottom += at.X < float(screen.X) && at.Y >= float(screen.Y) ? 1 : 0;
    }
    if (right + bottom == 0)
        return;
    const char* const edges = right && bottom ? "right and bottom edges" : right ? "right edge" : "bottom edge";
    const std::string text = m_loadedFrom + ": its layout places " + std::to_string(right + bottom) + " of its " +
                             std::to_string(GetWidgets().size()) + " widgets past the screen's " + edges + " (" +
                             std::to_string(screen.X) + "x" + std::to_string(screen.Y) + "): they are not seen";
    // A window is laid out each time it opens: said at the first.
    if (diag::AdmitReport("gui", text, diag::Repeats::Silent))
        KX_LOG("gui", diag::LogWarning, "%s", text.c_str());
}

void CBaseWindow::DoUpdate()
{
    if (!m_layoutChecked)
        CheckLayoutOnScreen();
    CBaseWidget::DoUpdate();
    // Clears the flag as well as the pointer, so the widget returns to the ordinary passes if its
    // ancestors are shown again.
    if (m_raised && !GetRaised())
        Lower(*m_raised);
    // A dead child that refuses to close stays and is asked again at the next update.
    if (m_childWindow && m_childWindow->HasAnyFlag(FlagDead))
        RemoveChildWindow();
    // The local reference keeps the child alive if its own update leads to its removal.
    if (const WindowPtr child = m_childWindow)
        child->Update();
}

} // namespace kx::gui
