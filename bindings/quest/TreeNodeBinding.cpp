// qe.CTreeNode: the declared base that quests, levels, scenes and scene objects share (the node numbers and the
// editor's selection helpers take it); it has nothing of its own.
#include "bindings/quest/QuestBinder.h"
#include "quest/editor/TreeNode.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareTreeNode(NamespaceDeclaration& scope) { scope.AddClass(ClassDeclaration<qe::CTreeNode>("CTreeNode")); }

} // namespace kx::bindings
