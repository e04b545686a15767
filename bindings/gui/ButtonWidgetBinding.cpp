// "CButtonWidget" in kx.gui: its states, text, label colours and disabling, and its counted pointer
// "CButtonWidgetPtrT".
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "core/text/TextConversion.h"
#include "gui/widgets/ButtonWidget.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

using gui::CButtonWidget;

void SetText(CButtonWidget& b, kxbind::i::WStringRef text) { b.SetText(text.data); }
// Returns a string by value, converted from the button's own text; GetTextC gives it a place to
// live.
std::string GetText(const CButtonWidget& b) { return misc::ToAnsi(b.GetText()); }
const char* GetTextC(const CButtonWidget& b)
{
    // The converted text needs storage that outlives the call, as a pointer into GetText's
    // temporary would dangle. There is one buffer per thread, shared by all buttons: after reading
    // "Yes" from one button, reading "No" from another overwrites it, so the first pointer must be
    // copied or used before the next call.
    static thread_local std::string text;
    text = GetText(b);
    return text.c_str();
}
bool OnMouseMove(CButtonWidget& b, const gui::CBaseWidget::IntVector& pos, int mods, bool pass)
{
    return b.OnMouseMove(pos, mods, pass);
}

} // namespace

void DeclareButtonWidget(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CButtonWidget> button("CButtonWidget");
    // The script's GetText is bound to GetTextC and not to the C++ function of the same name. The
    // states are cast to int because Constant is given plain numbers here.
    button.Base<gui::CWidget>()
        .Constant("StateNormal", int(CButtonWidget::StateNormal))
        .Constant("StateOver", int(CButtonWidget::StateOver))
        .Constant("StatePressed", int(CButtonWidget::StatePressed))
        .Constant("StateDisabled", int(CButtonWidget::StateDisabled))
        .Ctor<const graphics::CImage&, const CButtonWidget::LabelPtr&, const Id&, int, unsigned>()
        .Method("DisableButton", &CButtonWidget::DisableButton)
        .Function("SetText", &SetText)
        .Function("GetText", &GetTextC)
        .Method("SetLabelColor", &CButtonWidget::SetLabelColor)
        .Method("GetButtonState", &CButtonWidget::GetButtonState)
        .Method("GetButtonStateInt", &CButtonWidget::GetButtonStateInt)
        .Function("OnMouseMove", &OnMouseMove)
        .Method("OnButtonPressed", &CButtonWidget::OnButtonPressed);
    scope.AddClass(button);
    // Lets scripts hold a button by counted pointer under its own type, not just as a CWidget.
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CButtonWidget>>("CButtonWidgetPtrT"));
}

} // namespace kx::bindings
