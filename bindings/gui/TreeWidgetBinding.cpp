// "CTreeWidget" in kx.gui with, in its table, the node class "CNode" and the node vector: filling, moving and
// searching the editor's tree, and the Lua function that the tree asks and tells about changes.
#include "bindings/gui/GuiBinder.h"
#include "bindings/gui/SelectedNodes.h"
#include "bindings/gui/WidgetArgs.h"
#include "gui/editor/TreeWidget.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"
#include "script/lua/Lua.h"

#include <vector>

namespace kx::bindings {

namespace {

using gui::CTreeWidget;
using CNode = CTreeWidget::CNode;

constexpr kxbind::i::IntConstant kEvents[] = {
    {"EventNodeAdded", CTreeWidget::EventNodeAdded},
    {"EventNodeMoved", CTreeWidget::EventNodeMoved},
    {"EventNodeRemoved", CTreeWidget::EventNodeRemoved},
    {"EventCheckNodeParent", CTreeWidget::EventCheckNodeParent},
    {"EventIconClicked", CTreeWidget::EventIconClicked},
    {"EventTextDoubleClick", CTreeWidget::EventTextDoubleClick},
    {"EventOnNodeSelection", CTreeWidget::EventOnNodeSelection},
};
constexpr kxbind::i::IntConstant kNodeFlags[] = {
    {"FlagSelected", CTreeWidget::FlagSelected},
    {"FlagExpanded", CTreeWidget::FlagExpanded},
    {"FlagGroup", CTreeWidget::FlagGroup},
};

// The handler calls into the script that installs it, or into the host given.
void SetEventHandler(CTreeWidget& tree, kxbind::i::Text<char> function)
{
    if (auto* host = dynamic_cast<lua::CLua*>(kxbind::CHost::GetCurrentHost()))
        tree.SetEventHandler(*host, function.data);
}
void SetEventHandlerOf(CTreeWidget& tree, lua::CLua& host, kxbind::i::Text<char> function)
{
    tree.SetEventHandler(host, function.data);
}
// A node's neighbour: read-only from a read-only node.
template <auto Get, class Node>
Node* Related(Node& node)
{
    return (node.*Get)();
}
CNode* AddNodeUnder(CTreeWidget& tree, const graphics::CImage& icon, const std::u16string& text, CNode* parent,
                    int userType, int userData)
{
    return tree.AddNode(icon, text, parent, userType, userData);
}
CNode* AddTopNode(CTreeWidget& tree, const graphics::CImage& icon, const std::u16string& text, int userType,
                  int userData)
{
    return tree.AddNode(icon, text, nullptr, userType, userData);
}
// The engine writes the node found and its rectangle into its last two arguments. The rectangle is the script's
// own and is written; a value a script holds cannot be made to refer to another node, so the node given (a node
// or nil) stays as it was and the node found (nil when none) is the result, as it is of the one-argument form.
CNode* FindNodeAndRect(const CTreeWidget& tree, const misc::Vector<float>& pos, CNode* /*given*/,
                       misc::Rect<float>& rect)
{
    CNode* node = nullptr;
    tree.FindNodeByPos(pos, node, rect);
    return node;
}
CNode* FindNodeByPos(const CTreeWidget& tree, const misc::Vector<float>& pos)
{
    misc::Rect<float> rect;
    return FindNodeAndRect(tree, pos, nullptr, rect);
}
// The tree refills the script's vector: iterators made before then are stale if its storage moved.
void GetSelectedNodes(const CTreeWidget& tree, SelectedNodes& nodes)
{
    nodes.Change([&](std::vector<CNode*>& items) { tree.GetSelectedNodes(items); });
}

} // namespace

void DeclareTreeWidget(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* treeTable = kxbind::CHost::CreateNamespaceDeclaration("CTreeWidget");
    kxbind::i::ClassDeclaration<CNode> node("CNode");
    node.Constants(kNodeFlags)
        .Method("GetIcon", ConstOverload<>(&CNode::GetIcon))
        .Method("GetIcon", Overload<>(&CNode::GetIcon))
        .Method("SetText", &CNode::SetText)
        .Method("GetText", &CNode::GetText)
        .Method("SetUserData", &CNode::SetUserData)
        .Method("GetUserData", &CNode::GetUserData)
        .Method("SetUserType", &CNode::SetUserType)
        .Method("GetUserType", &CNode::GetUserType)
        .Method("SetColor", &CNode::SetColor)
        .Method("GetColor", &CNode::GetColor)
        .Function("GetParent", &Related<&CNode::GetParent, CNode>)
        .Function("GetParent", &Related<&CNode::GetParent, const CNode>)
        .Function("GetFirstChild", &Related<&CNode::GetFirstChild, CNode>)
        .Function("GetFirstChild", &Related<&CNode::GetFirstChild, const CNode>)
        .Function("GetNextSibling", &Related<&CNode::GetNextSibling, CNode>)
        .Function("GetNextSibling", &Related<&CNode::GetNextSibling, const CNode>)
        .Function("GetPrevSibling", &Related<&CNode::GetPrevSibling, CNode>)
        .Function("GetPrevSibling", &Related<&CNode::GetPrevSibling, const CNode>)
        .Method("RaiseFlag", &CNode::RaiseFlag)
        .Method("ReadFlag", &CNode::ReadFlag)
        .Method("ClearFlag", &CNode::ClearFlag);
    treeTable->AddClass(node);
    DeclareSelectedNodes(*treeTable);

    kxbind::i::ClassDeclaration<CTreeWidget> tree("CTreeWidget");
    tree.Base<gui::CWidget>()
        .Ctor<>()
        .Constants(kEvents)
        .Function("SetEventHandler", &SetEventHandler)
        .Function("SetEventHandler", &SetEventHandlerOf)
        .Function("AddNode", &AddNodeUnder)
        .Function("AddNode", &AddTopNode)
        .Method("MoveNode", &CTreeWidget::MoveNode)
        .Method("RemoveNode", &CTreeWidget::RemoveNode)
        .Method("UpdateNodes", &CTreeWidget::UpdateNodes)
        .Method("Clear", &CTreeWidget::Clear)
        .Method("ScrollToNode", &CTreeWidget::ScrollToNode)
        .Function("FindNodeByPos", &FindNodeAndRect)
        .Function("FindNodeByPos", &FindNodeByPos)
        .Method("FindNodeByUserData", &CTreeWidget::FindNodeByUserData)
        .Method("GetFirstNode", Overload<>(&CTreeWidget::GetFirstNode))
        .Method("GetFirstNode", ConstOverload<>(&CTreeWidget::GetFirstNode))
        .Function("GetSelectedNodes", &GetSelectedNodes)
        .Method("ClearSelection", &CTreeWidget::ClearSelection)
        .Method("SetScrollValue", &CTreeWidget::SetScrollValue)
        .Method("GetScrollValue", &CTreeWidget::GetScrollValue);
    scope.AddClass(tree);
    scope.AddClass(kxbind::i::DeclarePointerClass<boost::intrusive_ptr<CTreeWidget>>("CTreeWidgetPtrT"));
    scope.AddNamespace(treeTable);
}

} // namespace kx::bindings
