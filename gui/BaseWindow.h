#pragma once
// Top of a widget tree: one child window that takes over input (dialogs, modal runs), the keyboard focus,
// and the coordinate origin of its widgets.

#include "core/lifetime/LivePtr.h"
#include "gui/BaseWidget.h"

#include <vector>

namespace kx::gui {

class CBaseWindow : public CBaseWidget {
public:
    using WindowPtr = boost::intrusive_ptr<CBaseWindow>;

    explicit CBaseWindow(const Id& id);
    ~CBaseWindow() override;

    FloatVector GetAbsPos(bool withWindowOffset) const override;
    void SetChildFocused(CWidget* widget) override;
    bool OnChar(uint16_t character, int keyboardState, uint32_t keyData, bool broadcast) override;
    bool OnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast) override;
    bool OnKeyUp(int key, int keyboardState, uint32_t keyData, bool broadcast) override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast) override;
    void DoDraw(graphics::CRenderer* renderer) const override;
    void DoUpdate() override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;

    virtual void AddChildWindow(const WindowPtr& window);
    virtual void RemoveChildWindow();
    // Called when the window becomes a child window or the current window.
    virtual void OnWindowOpened() {}
    // Asked before a child window is released and when the widget manager replaces the current window.
    virtual bool OnWindowClosing() { return true; }

    const WindowPtr& GetChildWindow() const { return m_childWindow; }
    CBaseWindow* GetParentWindow() const { return m_parentWindow; }
    CWidget* GetFocusedWidget() const;

    // Shows the window as child window and runs a nested message loop until EndModal (or the application
    // stops); returns the window's result.
    int DoModal(const WindowPtr& window);
    void EndModal(int result);

    // An open drop-down list: the widget is drawn after the window's own widgets (below a child window) and
    // gets the pointer events over it before them, until it is lowered or leaves the window's tree. One at a
    // time: raising another lowers the first.
    void Raise(CWidget& widget);
    void Lower(CWidget& widget);
    // The raised widget while it is still in this window's tree, else null.
    CWidget* GetRaised() const;
    // The window whose tree holds the widget (its nearest window ancestor), or null.
    static CBaseWindow* Holding(CWidget& widget);

    // A subtree left the tree: focus held inside it is dropped (the pointer would dangle otherwise).
    void DropFocusWithin(const CWidget& subtreeRoot);
    // A window that opens with nothing focused gives the focus to its first edit field (in the order of its XML) that
    // is shown and enabled: a player types into a form at once, without a click on its field first.
    void FocusFirstEditField();

private:
    // Widgets the layout placed past the screen's right or bottom edge are never seen: said once the layout has
    // placed them, at the first update after the load.
    void CheckLayoutOnScreen();
    template <class Deliver>
    bool DeliverKey(Deliver deliver);
    template <class Deliver, class Route>
    bool DeliverMouse(const IntVector& pos, Deliver deliver, Route route);
    // The raised widget's ancestors below this window, outermost first; false when it is not in the tree.
    bool RaisedPath(std::vector<const CBaseWidget*>& path) const;
    // The pointer pass over the raised widget: whether it was over it (and so taken by it).
    template <class Deliver>
    bool OfferRaised(const IntVector& pos, bool broadcast, Deliver deliver);

    int m_modalResult = 0;
    std::string m_loadedFrom; // "properties/gui.xml, line 6: <window id="title">"
    bool m_layoutChecked = true;
    CBaseWindow* m_parentWindow = nullptr;
    WindowPtr m_childWindow;
    // Any widget may be given the focus, also one outside this tree that its script then lets go.
    misc::CLivePtr<CWidget> m_focusedWidget;
    boost::intrusive_ptr<CWidget> m_raised;
};

} // namespace kx::gui
