// "CBaseWindow" and "CWindow" in kx.gui with their counted pointers: child windows, modal runs and tool tips.
// The Super methods are the way back from a Lua handler to the
// window's inherited handling, without calling the handler again.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/RefuseCycle.h"
#include "bindings/gui/WidgetArgs.h"
#include "graphics/texture/Image.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "script/bind/Bind.h"

#include <string>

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
    // A code of 65601 (0x10041) arrives as 0x0041, the letter A, and -1 as 0xFFFF. The key data is
    // only reinterpreted as unsigned, so its bits survive: -1 becomes 0xFFFFFFFF.
    return w.SuperOnChar(uint16_t(code & 0xFFFF), mods, uint32_t(keyData), pass);
}
bool SuperOnKeyDown(CWindow& w, int code, int mods, int keyData, bool pass)
{
    // Unlike the character in SuperOnChar, the key code is passed whole, without the 16-bit mask.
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
// Only the buttons there are: any other number has no value of the enumeration.
Buttons CheckedButton(int button, const char* method)
{
    // The test relies on LeftButton being the lowest enumerator and MiddleButton the highest, with
    // no gaps between them: 2 passes, 3 and -1 are refused. A button added outside that range
    // needs both the test and the message changed.
    if (button < CBaseWidget::LeftButton || button > CBaseWidget::MiddleButton)
        kxbind::i::FailCall(
            (std::string(method) + ": " + std::to_string(button) + " is not a mouse button (0, 1 or 2).\n").c_str());
    // Reached with a bad number only if FailCall returned, so the cast depends on FailCall ending
    // the call.
    return Buttons(button);
}
bool SuperOnMouseUp(CWindow& w, const IntVector& pos, int button, int mods, bool pass)
{
    // The button is checked while the arguments are formed, so a bad number never enters the
    // window's handling. The text passed along is the name the script's error shows.
    return w.SuperOnMouseUp(pos, CheckedButton(button, "CWindow.SuperOnMouseUp"), mods, pass);
}
bool SuperOnMouseDown(CWindow& w, const IntVector& pos, int button, int mods, bool pass)
{
    return w.SuperOnMouseDown(pos, CheckedButton(button, "CWindow.SuperOnMouseDown"), mods, pass);
}
bool SuperOnDoubleClick(CWindow& w, const IntVector& pos, int mods, bool pass)
{
    return w.SuperOnDoubleClick(pos, mods, pass);
}
bool SuperOnMouseWheel(CWindow& w, const IntVector& pos, int steps, int mods, bool pass)
{
    return w.SuperOnMouseWheel(pos, steps, mods, pass);
}
void SuperOnChildAction(CWindow& w, const char* action, gui::CWidget* sender)
{
    // A nil action is refused here, before the window compares it with its own; the sender is
    // passed on as given.
    w.SuperOnChildAction(ActionText("SuperOnChildAction", action), sender);
}
bool IsCanDrag(const CWindow& w) { return w.IsCanDrag(); }
// Returns the counted pointer by value, so the script holds a count of its own and the child stays
// alive even if the window drops it meanwhile.
CBaseWindow::WindowPtr GetChildWindow(const CBaseWindow& w) { return w.GetChildWindow(); }

} // namespace

void DeclareWindow(NamespaceDeclaration& scope)
{
    using kxbind::i::DeclarePointerClass;
    kxbind::i::ClassDeclaration<CBaseWindow> base("CBaseWindow");
    // DoModal and AddChildWindow both take in another window, so both carry RefuseCycle, with the
    // name to report. Windows holding each other by counted pointers would never reach a count of
    // zero; a new method that attaches a window needs the same guard.
    base.Base<CBaseWidget>()
        .Ctor<const CBaseWidget::Id&>()
        .Method("DoModal", &CBaseWindow::DoModal, RefuseCycle<CBaseWindow, CBaseWindow>("CBaseWindow.DoModal"))
        .Method("EndModal", &CBaseWindow::EndModal)
        .Method("AddChildWindow", &CBaseWindow::AddChildWindow,
                RefuseCycle<CBaseWindow, CBaseWindow>("CBaseWindow.AddChildWindow"))
        .Method("RemoveChildWindow", &CBaseWindow::RemoveChildWindow)
        .Method("GetAbsPos", &CBaseWindow::GetAbsPos)
        .Method("GetParentWindow", &CBaseWindow::GetParentWindow)
        .Function("GetChildWindow", &GetChildWindow)
        .Method("OnMouseMove", &CBaseWindow::OnMouseMove);
    scope.AddClass(base);
    scope.AddClass(DeclarePointerClass<CBaseWindow::WindowPtr>("CBaseWindowPtrT"));

    kxbind::i::ClassDeclaration<CWindow> window("CWindow");
    // The Super rows are free functions because scripts pass plain numbers and texts, which must
    // be converted or checked before the engine's types can take them.
    window.Base<CBaseWindow>()
        .Ctor<>()
        .Ctor<const graphics::CImage&, const CBaseWidget::Id&>()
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
    scope.AddClass(window);
    scope.AddClass(DeclarePointerClass<boost::intrusive_ptr<CWindow>>("CWindowPtrT"));
}

} // namespace kx::bindings
