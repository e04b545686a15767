// "CBaseWidget" and "CWidget" in kx.gui: what handler tables need of any widget (its id, flags, place, size
// and children), and the counted pointer "CWidgetPtrT" that GetWidget gives.
#include "bindings/gui/GuiBinder.h"
#include "gui/Widget.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using gui::CBaseWidget;
using gui::CWidget;
using WidgetPtr = boost::intrusive_ptr<CWidget>;

WidgetPtr GetWidget(const CBaseWidget& w, const char* id, bool recursive)
{
    return w.GetWidget(CBaseWidget::Id(id ? id : ""), recursive);
}
WidgetPtr GetChild(const CBaseWidget& w, const char* id) { return GetWidget(w, id, false); }
void SetOffset(CBaseWidget& w, float x, float y) { w.SetOffset(x, y); }
void SetSize(CBaseWidget& w, float width, float height) { w.SetSize(width, height); }

} // namespace

void DeclareBaseWidget(kxbind::i::NamespaceDeclaration& gui)
{
    kxbind::i::ClassDeclaration<CBaseWidget> base("CBaseWidget");
    base.Constant("FlagHidden", int(CBaseWidget::FlagHidden))
        .Constant("FlagDisabled", int(CBaseWidget::FlagDisabled))
        .Constant("FlagClipDraw", int(CBaseWidget::FlagClipDraw))
        .Constant("FlagDead", int(CBaseWidget::FlagDead))
        .Constant("FlagDrawFloatRect", int(CBaseWidget::FlagDrawFloatRect))
        .Constant("LeftButton", int(CBaseWidget::LeftButton))
        .Constant("RightButton", int(CBaseWidget::RightButton))
        .Constant("MiddleButton", int(CBaseWidget::MiddleButton))
        .Constant("ShiftPressed", int(CBaseWidget::ShiftPressed))
        .Constant("ControlPressed", int(CBaseWidget::ControlPressed))
        .Constant("AltPressed", int(CBaseWidget::AltPressed))
        .Method("GetId", &CBaseWidget::GetId)
        .Method("GetFlags", &CBaseWidget::GetFlags)
        .Method("SetFlags", &CBaseWidget::SetFlags)
        .Method("AddFlags", &CBaseWidget::AddFlags)
        .Method("RemFlags", &CBaseWidget::RemFlags)
        .Method("GetOffset", &CBaseWidget::GetOffset)
        .Method("GetSize", &CBaseWidget::GetSize)
        .Function("SetOffset", &SetOffset)
        .Function("SetSize", &SetSize)
        .Function("GetWidget", &GetWidget)
        .Function("GetWidget", &GetChild);
    gui.AddClass(base);

    kxbind::i::ClassDeclaration<CWidget> widget("CWidget");
    widget.Base<CBaseWidget>()
        .Method("GetLayer", &CWidget::GetLayer)
        .Method("SetLayer", &CWidget::SetLayer)
        .Method("IsFocused", &CWidget::IsFocused);
    gui.AddClass(widget);
    gui.AddClass(kxbind::i::DeclarePointerClass<WidgetPtr>("CWidgetPtrT"));
}

} // namespace kx::bindings
