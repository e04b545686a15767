// "CComboBoxWidget" in kx.gui: the lines of its list, the selection and the drop-down, and its counted pointer.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/LineArgs.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/widgets/ComboBoxWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

// Describes the combo box to the script host in a local class declaration, hands that to the scope
// once it is complete, and then adds the intrusive pointer class. Calls that pass line texts or
// counts go through the templates of LineArgs.h, instantiated here for CComboBoxWidget, while the
// selection and drop-down calls bind the members directly.
void DeclareComboBoxWidget(NamespaceDeclaration& scope)
{
    using gui::CComboBoxWidget;
    using namespace lines;
    kxbind::i::ClassDeclaration<CComboBoxWidget> combo("CComboBoxWidget");
    // GetLine and RemoveLine turn a negative index into 0xFFFFFFFF through Index(), but SetLine
    // takes its index as unsigned and SelectLine is the bare member, so neither passes through
    // that step.
    combo.Base<gui::CWidget>()
        .Ctor<const Id&, int, unsigned>()
        .Function("AddLine", &AddLine<CComboBoxWidget>)
        .Method("ClearLines", &CComboBoxWidget::ClearLines)
        .Function("EnumLines", &EnumLines<CComboBoxWidget>)
        .Function("GetLine", &GetLine<CComboBoxWidget>)
        .Function("SetLine", &SetLine<CComboBoxWidget>)
        .Function("FindLine", &FindLine<CComboBoxWidget>)
        .Function("RemoveLine", &RemoveLine<CComboBoxWidget>)
        .Method("SelectLine", &CComboBoxWidget::SelectLine)
        .Method("GetSelectedLine", &CComboBoxWidget::GetSelectedLine)
        .Method("ShowList", &CComboBoxWidget::ShowList);
    scope.AddClass(combo);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CComboBoxWidget>>("CComboBoxWidgetPtrT"));
}

} // namespace kx::bindings
