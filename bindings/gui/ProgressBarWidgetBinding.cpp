// "CProgressBarWidget" in kx.gui.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/ProgressBarWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareProgressBarWidget(kxbind::i::NamespaceDeclaration& gui)
{
    using gui::CProgressBarWidget;
    kxbind::i::ClassDeclaration<CProgressBarWidget> bar("CProgressBarWidget");
    bar.Base<gui::CWidget>()
        .Method("SetValue", &CProgressBarWidget::SetValue)
        .Method("GetValue", &CProgressBarWidget::GetValue);
    gui.AddClass(bar);
}

} // namespace kx::bindings
