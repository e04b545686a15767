/*
 * Takes a dying node out of the handle table, so its number finds null.
 */
#include "quest/editor/TreeNode.h"

#include "quest/editor/TreeNodeHandles.h"

namespace qe {

CTreeNode::~CTreeNode() { ForgetTreeNode(this); }

} // namespace qe
