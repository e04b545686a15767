// "CRadioButtonGroupWidget" in kx.gui: the checked index, and its counted pointer "CRadioButtonGroupWidgetPtrT".
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "graphics/text/Font.h"
#include "gui/widgets/RadioButtonGroupWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

// Makes the radio button group available to scripts: its one constructor, the reading and setting
// of the checked index, and the change handler, all bound straight to the members without
// adapters.
void DeclareRadioButtonGroupWidget(NamespaceDeclaration& scope)
{
    using gui::CRadioButtonGroupWidget;
    kxbind::i::ClassDeclaration<CRadioButtonGroupWidget> group("CRadioButtonGroupWidget");
    // The first two constructor arguments are both wide strings, so swapping them still matches
    // this row and goes unreported by the binding.
    group.Base<gui::CWidget>()
        .Ctor<const std::u16string&, const std::u16string&, graphics::CFont*, const Id&, int, unsigned>()
        .Method("GetChecked", &CRadioButtonGroupWidget::GetChecked)
        .Method("Check", &CRadioButtonGroupWidget::Check)
        .Method("OnChangeChecked", &CRadioButtonGroupWidget::OnChangeChecked);
    scope.AddClass(group);
    scope.AddClass(
        kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CRadioButtonGroupWidget>>("CRadioButtonGroupWidgetPtrT"));
}

} // namespace kx::bindings
