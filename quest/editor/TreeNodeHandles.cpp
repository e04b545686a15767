/*
 * Keeps two maps, node to number and number to node, which must be filled and emptied together.
 */
#include "quest/editor/TreeNodeHandles.h"

#include <unordered_map>

namespace qe {

namespace {

struct Handles {
    std::unordered_map<const CTreeNode*, int> byNode;
    std::unordered_map<int, CTreeNode*> byHandle;
    // Starts at 1 because 0 stands for a null node.
    int next = 1;
};

Handles& Table()
{
    // Never deleted, so a node destroyed during program exit still finds the table.
    static Handles* table = new Handles();
    return *table;
}

} // namespace

int TreeNodeToInt(CTreeNode* node)
{
    if (!node)
        return 0;
    Handles& t = Table();
    if (auto it = t.byNode.find(node); it != t.byNode.end())
        return it->second;
    // Numbers are never reused, so an old one cannot come to name a newer node.
    const int handle = t.next++;
    t.byNode.emplace(node, handle);
    t.byHandle.emplace(handle, node);
    return handle;
}

CTreeNode* IntToIntTreeNode(int handle)
{
    const Handles& t = Table();
    auto it = t.byHandle.find(handle);
    return it == t.byHandle.end() ? nullptr : it->second;
}

void ForgetTreeNode(const CTreeNode* node)
{
    Handles& t = Table();
    auto it = t.byNode.find(node);
    if (it == t.byNode.end())
        return;
    // Erased first: the number is read through the iterator that the next erase invalidates.
    t.byHandle.erase(it->second);
    t.byNode.erase(it);
}

} // namespace qe
