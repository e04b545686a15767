// "CScrollWidget" in kx.gui: the value, its range, the page and the step of the buttons.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/ScrollWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareScrollWidget(kxbind::i::NamespaceDeclaration& gui)
{
    using gui::CScrollWidget;
    kxbind::i::ClassDeclaration<CScrollWidget> scroll("CScrollWidget");
    scroll.Base<gui::CWidget>()
        .Method("SetValue", &CScrollWidget::SetValue)
        .Method("GetValue", &CScrollWidget::GetValue)
        .Method("SetMaxValue", &CScrollWidget::SetMaxValue)
        .Method("GetMaxValue", &CScrollWidget::GetMaxValue)
        .Method("SetPageSize", &CScrollWidget::SetPageSize)
        .Method("GetPageSize", &CScrollWidget::GetPageSize)
        .Method("SetButtonValue", &CScrollWidget::SetButtonValue)
        .Method("OnValueChanged", &CScrollWidget::OnValueChanged);
    gui.AddClass(scroll);
}

} // namespace kx::bindings
