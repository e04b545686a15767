// "CCheckboxWidget" in kx.gui: checking and the unspecified state, and its counted pointer "CCheckboxWidgetPtrT".
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "graphics/text/Font.h"
#include "gui/widgets/CheckboxWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareCheckboxWidget(NamespaceDeclaration& scope)
{
    using gui::CCheckboxWidget;
    kxbind::i::ClassDeclaration<CCheckboxWidget> box("CCheckboxWidget");
    // The constructor is bound directly, with no function like MakeWidget between, so script
    // arguments have to fit these types in this order: two images, a font pointer, UTF-16 text,
    // the id, an int and an unsigned.
    box.Base<gui::CWidget>()
        .Ctor<const graphics::CImage&, const graphics::CImage&, graphics::CFont*, const std::u16string&, const Id&, int,
              unsigned>()
        .Method("Check", &CCheckboxWidget::Check)
        .Method("IsChecked", &CCheckboxWidget::IsChecked)
        .Method("SetUnspecifiedState", &CCheckboxWidget::SetUnspecifiedState)
        .Method("OnCheckChanged", &CCheckboxWidget::OnCheckChanged);
    scope.AddClass(box);
    // A counted pointer of the checkbox's own type keeps methods such as IsChecked within reach.
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CCheckboxWidget>>("CCheckboxWidgetPtrT"));
}

} // namespace kx::bindings
