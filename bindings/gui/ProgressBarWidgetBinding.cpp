// "CProgressBarWidget" in kx.gui: its two images and its value, and its counted pointer "CProgressBarWidgetPtrT".
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/widgets/ProgressBarWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareProgressBarWidget(NamespaceDeclaration& scope)
{
    using gui::CProgressBarWidget;
    kxbind::i::ClassDeclaration<CProgressBarWidget> bar("CProgressBarWidget");
    bar.Base<gui::CWidget>()
        .Ctor<>()
        .Ctor<const Id&, int, unsigned>()
        .Method("SetImages", &CProgressBarWidget::SetImages)
        .Method("SetValue", &CProgressBarWidget::SetValue)
        .Method("GetValue", &CProgressBarWidget::GetValue);
    scope.AddClass(bar);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CProgressBarWidget>>("CProgressBarWidgetPtrT"));
}

} // namespace kx::bindings
