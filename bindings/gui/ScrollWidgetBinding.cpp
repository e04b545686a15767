// "CScrollWidget" in kx.gui: the value, its range, the page and the step of the buttons, and its counted
// pointer.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/widgets/ScrollWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

// Makes the scroll widget available to scripts, with each call bound straight to its member, so
// numbers reach the widget without any clamping in this layer. Value, maximum and page size can be
// set and read back; the button step has only a setter here.
void DeclareScrollWidget(NamespaceDeclaration& scope)
{
    using gui::CScrollWidget;
    kxbind::i::ClassDeclaration<CScrollWidget> scroll("CScrollWidget");
    using graphics::CImage;
    // Four images of the same type stand in a row, so their order cannot be checked by matching;
    // only the bool after them marks where they end.
    scroll.Base<gui::CWidget>()
        .Ctor<const CImage&, const CImage&, const CImage&, const CImage&, bool, const Id&, int, unsigned>()
        .Method("SetValue", &CScrollWidget::SetValue)
        .Method("GetValue", &CScrollWidget::GetValue)
        .Method("SetMaxValue", &CScrollWidget::SetMaxValue)
        .Method("GetMaxValue", &CScrollWidget::GetMaxValue)
        .Method("SetPageSize", &CScrollWidget::SetPageSize)
        .Method("GetPageSize", &CScrollWidget::GetPageSize)
        .Method("SetButtonValue", &CScrollWidget::SetButtonValue)
        .Method("OnValueChanged", &CScrollWidget::OnValueChanged);
    scope.AddClass(scroll);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CScrollWidget>>("CScrollWidgetPtrT"));
}

} // namespace kx::bindings
