// "CToolbarWidget" in kx.gui: only its base; the toolbar has no script methods of its own.
#include "bindings/gui/GuiBinder.h"
#include "gui/widgets/ToolbarWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareToolbarWidget(kxbind::i::NamespaceDeclaration& gui)
{
    kxbind::i::ClassDeclaration<gui::CToolbarWidget> toolbar("CToolbarWidget");
    toolbar.Base<gui::CWidget>();
    gui.AddClass(toolbar);
}

} // namespace kx::bindings
