// "CRadioButtonGroupWidget" in kx.gui: the checked index.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/RadioButtonGroupWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareRadioButtonGroupWidget(kxbind::i::NamespaceDeclaration& gui)
{
    using gui::CRadioButtonGroupWidget;
    kxbind::i::ClassDeclaration<CRadioButtonGroupWidget> group("CRadioButtonGroupWidget");
    group.Base<gui::CWidget>()
        .Method("GetChecked", &CRadioButtonGroupWidget::GetChecked)
        .Method("Check", &CRadioButtonGroupWidget::Check)
        .Method("OnChangeChecked", &CRadioButtonGroupWidget::OnChangeChecked);
    gui.AddClass(group);
}

} // namespace kx::bindings
