// "CToolbarWidget" in kx.gui: only its base; the toolbar has no script methods of its own.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/ToolbarWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareToolbarWidget(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<gui::CToolbarWidget> toolbar("CToolbarWidget");
    toolbar.Base<gui::CWidget>();
    scope.AddClass(toolbar);
}

} // namespace kx::bindings
