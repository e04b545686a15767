/*
 * Withdraws a node's number from the handle table when the node is destroyed.
 */
#include "quest/TreeNode.h"

#include "quest/TreeNodeHandles.h"

namespace qe {

CTreeNode::~CTreeNode() { ForgetTreeNode(this); }

} // namespace qe
