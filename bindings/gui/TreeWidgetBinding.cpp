// "CTreeWidget" and its node class "CTreeNode" in kx.gui: filling, moving and searching the editor's tree, and
// the global Lua function that the tree asks and tells about changes.
#include "bindings/gui/GuiBinder.h"
#include "gui/editor/TreeWidget.h"
#include "script/Bind.h"
#include "script/Lua.h"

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

// The handler calls into the script that installs it.
void SetEventHandler(CTreeWidget& tree, const char* function)
{
    if (auto* host = dynamic_cast<lua::CLua*>(kxbind::CHost::GetCurrentHost()))
        tree.SetEventHandler(*host, function ? function : "");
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
CNode* FindNodeByPos(const CTreeWidget& tree, const misc::Vector<float>& pos)
{
    CNode* node = nullptr;
    misc::Rect<float> rect;
    tree.FindNodeByPos(pos, node, rect);
    return node;
}
CNode* GetFirstNode(CTreeWidget& tree) { return tree.GetFirstNode(); }
graphics::CImage* GetIcon(CNode& node) { return &node.GetIcon(); }
using SelectedNodes = std::vector<CNode*>;
int SelectedCount(const SelectedNodes& nodes) { return int(nodes.size()); }
// Null past either end, as the other look-ups of the tree answer.
CNode* SelectedAt(const SelectedNodes& nodes, int index)
{
    return index >= 0 && size_t(index) < nodes.size() ? nodes[size_t(index)] : nullptr;
}

} // namespace

void DeclareTreeWidget(kxbind::i::NamespaceDeclaration& gui)
{
    kxbind::i::ClassDeclaration<CNode> node("CTreeNode");
    node.Constants(kNodeFlags)
        .Function("GetIcon", &GetIcon)
        .Method("SetText", &CNode::SetText)
        .Method("GetText", &CNode::GetText)
        .Method("SetUserType", &CNode::SetUserType)
        .Method("GetUserType", &CNode::GetUserType)
        .Method("SetUserData", &CNode::SetUserData)
        .Method("GetUserData", &CNode::GetUserData)
        .Method("SetColor", &CNode::SetColor)
        .Method("GetColor", &CNode::GetColor)
        .Method("GetParent", &CNode::GetParent)
        .Method("GetFirstChild", &CNode::GetFirstChild)
        .Method("GetNextSibling", &CNode::GetNextSibling)
        .Method("GetPrevSibling", &CNode::GetPrevSibling)
        .Method("RaiseFlag", &CNode::RaiseFlag)
        .Method("ReadFlag", &CNode::ReadFlag)
        .Method("ClearFlag", &CNode::ClearFlag);
    gui.AddClass(node);

    kxbind::i::ClassDeclaration<SelectedNodes> selected("SelectedNodesT");
    selected.Ctor<>().Function("size", &SelectedCount).Function("at", &SelectedAt);
    gui.AddClass(selected);

    kxbind::i::ClassDeclaration<CTreeWidget> tree("CTreeWidget");
    tree.Base<gui::CWidget>()
        .Constants(kEvents)
        .Function("SetEventHandler", &SetEventHandler)
        .Function("AddNode", &AddNodeUnder)
        .Function("AddNode", &AddTopNode)
        .Method("MoveNode", &CTreeWidget::MoveNode)
        .Method("RemoveNode", &CTreeWidget::RemoveNode)
        .Method("UpdateNodes", &CTreeWidget::UpdateNodes)
        .Method("Clear", &CTreeWidget::Clear)
        .Method("ScrollToNode", &CTreeWidget::ScrollToNode)
        .Function("FindNodeByPos", &FindNodeByPos)
        .Method("FindNodeByUserData", &CTreeWidget::FindNodeByUserData)
        .Function("GetFirstNode", &GetFirstNode)
        .Method("GetSelectedNodes", &CTreeWidget::GetSelectedNodes)
        .Method("ClearSelection", &CTreeWidget::ClearSelection)
        .Method("SetScrollValue", &CTreeWidget::SetScrollValue)
        .Method("GetScrollValue", &CTreeWidget::GetScrollValue);
    gui.AddClass(tree);
}

} // namespace kx::bindings
