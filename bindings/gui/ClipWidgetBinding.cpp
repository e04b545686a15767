// "CClipWidget" in kx.gui: a widget that plays a clip, the clip itself as a reference into the widget, and its
// counted pointer "CClipWidgetPtrT".
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/widgets/ClipWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareClipWidget(NamespaceDeclaration& scope)
{
    using gui::CClipWidget;
    kxbind::i::ClassDeclaration<CClipWidget> clip("CClipWidget");
    clip.Base<gui::CWidget>().Ctor<const Id&, int, unsigned>().Method("GetClip", Overload<>(&CClipWidget::GetClip));
    scope.AddClass(clip);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CClipWidget>>("CClipWidgetPtrT"));
}

} // namespace kx::bindings
