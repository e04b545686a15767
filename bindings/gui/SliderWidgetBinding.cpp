// "CSliderWidget" in kx.gui: the value.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/SliderWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareSliderWidget(kxbind::i::NamespaceDeclaration& gui)
{
    using gui::CSliderWidget;
    kxbind::i::ClassDeclaration<CSliderWidget> slider("CSliderWidget");
    slider.Base<gui::CWidget>()
        .Method("SetValue", &CSliderWidget::SetValue)
        .Method("GetValue", &CSliderWidget::GetValue)
        .Method("OnValueChanged", &CSliderWidget::OnValueChanged);
    gui.AddClass(slider);
}

} // namespace kx::bindings
