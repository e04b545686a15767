// "CTableWidget" in kx.gui: cells, row selection and rows loaded by scripts, and its counted pointer.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/WidgetArgs.h"
#include "core/settings/SettingsGroup.h"
#include "gui/editor/TableWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

// A row names its member function by plain address, so the C++ signature decides what a script
// must pass. Giving one of these functions an overload makes that address ambiguous, and the row
// then needs ConstOverload or Overload, as the tab's GetPanelContent has.
void DeclareTableWidget(NamespaceDeclaration& scope)
{
    using gui::CTableWidget;
    kxbind::i::ClassDeclaration<CTableWidget> table("CTableWidget");
    table.Base<gui::CWidget>()
        .Ctor<const Id&, int, unsigned>()
        .Method("GetCell", &CTableWidget::GetCell)
        .Method("GetCellsCount", &CTableWidget::GetCellsCount)
        .Method("GetSelectedRow", &CTableWidget::GetSelectedRow)
        .Method("SelectRow", &CTableWidget::SelectRow)
        .Method("LoadRow", &CTableWidget::LoadRow)
        .Method("FitCells", &CTableWidget::FitCells)
        .Method("ClearTable", &CTableWidget::ClearTable);
    scope.AddClass(table);
    // The counted pointer is a separate script class with a name of its own.
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CTableWidget>>("CTableWidgetPtrT"));
}

} // namespace kx::bindings
