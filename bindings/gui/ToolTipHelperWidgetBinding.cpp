// "CToolTipHelperWidget" in kx.gui with its counted pointer: the hidden child that shows a widget's tool tip.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/ToolTipHelperWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareToolTipHelperWidget(NamespaceDeclaration& scope)
{
    using gui::CToolTipHelperWidget;
    kxbind::i::ClassDeclaration<CToolTipHelperWidget> helper("CToolTipHelperWidget");
    helper.Base<gui::CWidget>().Ctor<>().Method("StopShowToolTip", &CToolTipHelperWidget::StopShowToolTip);
    scope.AddClass(helper);
    scope.AddClass(
        kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CToolTipHelperWidget>>("CToolTipHelperWidgetPtrT"));
}

} // namespace kx::bindings
