#pragma once
// Numbers for quest tree nodes that scripts may keep and hand back: a live node gets a stable number, and a number
// that names no live node (stale, forged, never issued) gives null, never a pointer.

namespace qe {

class CTreeNode;

int TreeNodeToInt(CTreeNode* node);
CTreeNode* IntToIntTreeNode(int handle);
// Called by a node as it goes.
void ForgetTreeNode(const CTreeNode* node);

} // namespace qe
