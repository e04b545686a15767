// "CCheckboxWidget" in kx.gui: checking and the unspecified state.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/CheckboxWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareCheckboxWidget(kxbind::i::NamespaceDeclaration& gui)
{
    using gui::CCheckboxWidget;
    kxbind::i::ClassDeclaration<CCheckboxWidget> box("CCheckboxWidget");
    box.Base<gui::CWidget>()
        .Method("Check", &CCheckboxWidget::Check)
        .Method("IsChecked", &CCheckboxWidget::IsChecked)
        .Method("SetUnspecifiedState", &CCheckboxWidget::SetUnspecifiedState)
        .Method("OnCheckChanged", &CCheckboxWidget::OnCheckChanged);
    gui.AddClass(box);
}

} // namespace kx::bindings
