#pragma once
// The editor's tree widget and the quest keep one selection: each tree node carries the number of its quest node
// in its user data, and these copy the selected state one way or the other.

#include "gui/editor/TreeWidget.h"

namespace qe {

// Every node below node, depth first; toTree copies the quest's selection into the tree, else the other way.
void SincSelection(kx::gui::CTreeWidget::CNode* node, bool toTree);
// The direct children of node only, and only those that stand for a scene group.
void SincGroupSelection(kx::gui::CTreeWidget::CNode* node, bool toTree);

} // namespace qe
