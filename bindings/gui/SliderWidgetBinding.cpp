// "CSliderWidget" in kx.gui: the value, and its counted pointer.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/widgets/SliderWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

// Makes the slider available to scripts with a single constructor from two images and direct
// bindings for its value and change handler. No adapter stands between, so a script's value is not
// limited here.
void DeclareSliderWidget(NamespaceDeclaration& scope)
{
    using gui::CSliderWidget;
    kxbind::i::ClassDeclaration<CSliderWidget> slider("CSliderWidget");
    // Both images have the same type, so the binding accepts them in either order.
    slider.Base<gui::CWidget>()
        .Ctor<const graphics::CImage&, const graphics::CImage&, const Id&, int, unsigned>()
        .Method("SetValue", &CSliderWidget::SetValue)
        .Method("GetValue", &CSliderWidget::GetValue)
        .Method("OnValueChanged", &CSliderWidget::OnValueChanged);
    scope.AddClass(slider);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CSliderWidget>>("CSliderWidgetPtrT"));
}

} // namespace kx::bindings
