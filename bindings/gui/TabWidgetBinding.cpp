// "CTabWidget" in kx.gui: the panels and the selection.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/TabWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {

using gui::CTabWidget;
using WidgetPtr = gui::CBaseWidget::WidgetPtr;

int EnumPanels(const CTabWidget& t) { return int(t.EnumPanels()); }
WidgetPtr PanelByIndex(const CTabWidget& t, int index) { return WidgetPtr(t.GetPanelContent(index)); }
WidgetPtr PanelById(const CTabWidget& t, const char* id)
{
    return WidgetPtr(t.GetPanelContent(gui::CBaseWidget::Id(id ? id : "")));
}

} // namespace

void DeclareTabWidget(kxbind::i::NamespaceDeclaration& gui)
{
    kxbind::i::ClassDeclaration<CTabWidget> tab("CTabWidget");
    tab.Base<gui::CWidget>()
        .Function("EnumPanels", &EnumPanels)
        .Method("SelectPanel", &CTabWidget::SelectPanel)
        .Method("GetSelectedPanel", &CTabWidget::GetSelectedPanel)
        .Function("GetPanelContent", &PanelByIndex)
        .Function("GetPanelContent", &PanelById);
    gui.AddClass(tab);
}

} // namespace kx::bindings
