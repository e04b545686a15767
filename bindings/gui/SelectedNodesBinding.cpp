// "SelectedNodesT" in kx.gui.CTreeWidget, with its classes "iterator", "const_iterator", "reverse_iterator" and
// "const_reverse_iterator": the tree's selection as a script walks, changes and compares it.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/SelectedNodes.h"

namespace kx::bindings {

void DeclareSelectedNodes(NamespaceDeclaration& scope)
{
    kxbind::i::CheckedVectorRows<gui::CTreeWidget::CNode*>::Declare(scope, "SelectedNodesT");
}

} // namespace kx::bindings
