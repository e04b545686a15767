#pragma once
// The tree's depth-first pre-order walk. It runs from start to the end of the whole tree, not just start's
// subtree, and it is iterative: trees of a hundred thousand rows must not recurse.

#include "gui/editor/TreeWidget.h"

namespace kx::gui::treewalk {

// Visitor: bool Visit(CNode&) (true stops), void Down(), void Up(). Climbing out of the top level calls Up
// for the root and once more for its null parent.
template <class Visitor>
void WalkNodes(CTreeWidget::CNode* node, Visitor& visitor, bool expandedOnly)
{
    while (node) {
        if (visitor.Visit(*node))
            return;
        if (node->GetFirstChild() && (!expandedOnly || node->ReadFlag(CTreeWidget::FlagExpanded))) {
            node = node->GetFirstChild();
            visitor.Down();
        } else if (node->GetNextSibling()) {
            node = node->GetNextSibling();
        } else {
            while (node && !node->GetNextSibling()) {
                node = node->GetParent();
                visitor.Up();
            }
            if (node)
                node = node->GetNextSibling();
        }
    }
}

} // namespace kx::gui::treewalk
