// "CBaseWindow" and "CWindow" in kx.gui. The Super methods are the way back from a Lua handler to the
// window's inherited handling, without calling the handler again.
#include "bindings/gui/GuiBinder.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using gui::CBaseWidget;
using gui::CBaseWindow;
using gui::CWindow;
using IntVector = CBaseWidget::IntVector;
using Buttons = CBaseWidget::MouseButtons;

// The character is the code's low 16 bits.
bool SuperOnChar(CWindow& w, int code, int mods, int keyData, bool pass)
{
    return w.SuperOnChar(uint16_t(code & 0xFFFF), mods, uint32_t(keyData), pass);
}
bool SuperOnKeyDown(CWindow& w, int code, int mods, int keyData, bool pass)
{
    return w.SuperOnKeyDown(code, mods, uint32_t(keyData), pass);
}
bool SuperOnKeyUp(CWindow& w, int code, int mods, int keyData, bool pass)
{
    return w.SuperOnKeyUp(code, mods, uint32_t(keyData), pass);
}
bool SuperOnMouseMove(CWindow& w, const IntVector& pos, int mods, bool pass)
{
    return w.SuperOnMouseMove(pos, mods, pass);
}
bool SuperOnMouseUp(CWindow& w, const IntVector& pos, int button, int mods, bool pass)
{
    return w.SuperOnMouseUp(pos, Buttons(button), mods, pass);
}
bool SuperOnMouseDown(CWindow& w, const IntVector& pos, int button, int mods, bool pass)
{
    return w.SuperOnMouseDown(pos, Buttons(button), mods, pass);
}
bool SuperOnDoubleClick(CWindow& w, const IntVector& pos, int mods, bool pass)
{
    return w.SuperOnDoubleClick(pos, mods, pass);
}
bool SuperOnMouseWheel(CWindow& w, const IntVector& pos, int steps, int mods, bool pass)
{
    return w.SuperOnMouseWheel(pos, steps, mods, pass);
}
void SuperOnChildAction(CWindow& w, const char* action, gui::CWidget* sender) { w.SuperOnChildAction(action, sender); }
bool IsCanDrag(const CWindow& w) { return w.IsCanDrag(); }

} // namespace

void DeclareWindow(kxbind::i::NamespaceDeclaration& gui)
{
    kxbind::i::ClassDeclaration<CBaseWindow> base("CBaseWindow");
    base.Base<CBaseWidget>()
        .Method("EndModal", &CBaseWindow::EndModal)
        .Method("RemoveChildWindow", &CBaseWindow::RemoveChildWindow)
        .Method("GetParentWindow", &CBaseWindow::GetParentWindow);
    gui.AddClass(base);

    kxbind::i::ClassDeclaration<CWindow> window("CWindow");
    window.Base<CBaseWindow>()
        .Method("SetCanDrag", &CWindow::SetCanDrag)
        .Function("IsCanDrag", &IsCanDrag)
        .Method("HideToolTip", &CWindow::HideToolTip)
        .Function("SuperOnChar", &SuperOnChar)
        .Function("SuperOnKeyDown", &SuperOnKeyDown)
        .Function("SuperOnKeyUp", &SuperOnKeyUp)
        .Function("SuperOnMouseMove", &SuperOnMouseMove)
        .Function("SuperOnMouseUp", &SuperOnMouseUp)
        .Function("SuperOnMouseDown", &SuperOnMouseDown)
        .Function("SuperOnDoubleClick", &SuperOnDoubleClick)
        .Function("SuperOnMouseWheel", &SuperOnMouseWheel)
        .Function("SuperOnChildAction", &SuperOnChildAction);
    gui.AddClass(window);
}

} // namespace kx::bindings
