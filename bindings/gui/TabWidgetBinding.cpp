// "CTabWidget" in kx.gui: the panels and the selection, and its counted pointer.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/widgets/TabWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {

using gui::CTabWidget;

int EnumPanels(const CTabWidget& t) { return int(t.EnumPanels()); }

} // namespace

void DeclareTabWidget(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CTabWidget> tab("CTabWidget");
    tab.Base<gui::CWidget>()
        .Ctor<const Id&, int, unsigned>()
        .Function("EnumPanels", &EnumPanels)
        .Method("SelectPanel", &CTabWidget::SelectPanel)
        .Method("GetSelectedPanel", &CTabWidget::GetSelectedPanel)
        // Nil past the last panel or for a name no panel has.
        .Method("GetPanelContent", ConstOverload<int>(&CTabWidget::GetPanelContent))
        .Method("GetPanelContent", ConstOverload<const Id&>(&CTabWidget::GetPanelContent));
    scope.AddClass(tab);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CTabWidget>>("CTabWidgetPtrT"));
}

} // namespace kx::bindings
