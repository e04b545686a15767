// "CToolTipHelperWidget" in kx.gui.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/ToolTipHelperWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareToolTipHelperWidget(kxbind::i::NamespaceDeclaration& gui)
{
    using gui::CToolTipHelperWidget;
    kxbind::i::ClassDeclaration<CToolTipHelperWidget> helper("CToolTipHelperWidget");
    helper.Base<gui::CWidget>().Method("StopShowToolTip", &CToolTipHelperWidget::StopShowToolTip);
    gui.AddClass(helper);
}

} // namespace kx::bindings
