/*
 * Walks the editor's tree and copies the selected flag between each widget node and the quest node
 * that its user data names. Both walks begin at the children, so the node passed in keeps its own
 * flag.
 */
#include "quest/editor/EditorSelection.h"

#include "quest/editor/TreeNodeHandles.h"
#include "quest/objects/BaseSceneObject.h"

namespace qe {

namespace {

using CNode = kx::gui::CTreeWidget::CNode;

void Copy(CNode& child, CTreeNode& node, bool toTree)
{
    if (!toTree)
        node.SetSelected(child.ReadFlag(kx::gui::CTreeWidget::FlagSelected));
    else if (node.IsSelected())
        child.RaiseFlag(kx::gui::CTreeWidget::FlagSelected);
    else
        child.ClearFlag(kx::gui::CTreeWidget::FlagSelected);
}

} // namespace

void SincSelection(CNode* node, bool toTree)
{
    if (!node)
        return;
    for (CNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        // The number goes through the handle table: one that names no live quest node is skipped.
        if (CTreeNode* o = IntToIntTreeNode(child->GetUserData()))
            Copy(*child, *o, toTree);
        // Descends even where the number named no quest node, since nodes further down may still
        // name live ones.
        SincSelection(child, toTree);
    }
}

void SincGroupSelection(CNode* node, bool toTree)
{
    if (!node)
        return;
    for (CNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        // The cast passes null through, so the check below drops dead numbers and nodes of other
        // kinds alike.
        auto* o = dynamic_cast<CBaseSceneObject*>(IntToIntTreeNode(child->GetUserData()));
        if (o && o->GetType() == CBaseSceneObject::GroupType)
            Copy(*child, *o, toTree);
    }
}

} // namespace qe
