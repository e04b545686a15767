// The tree's Lua event handler: a global function asked before moves and selections and told after changes,
// with the tree and the nodes as scripts see them; a failing handler refuses.

#include "bindings/gui/GuiBinder.h"
#include "core/diag/MessageBox.h"
#include "gui/editor/TreeWidget.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kx::gui::CTreeWidget;

// Checks the tree widget's event handler, a global Lua function the tree calls by its name. The
// script's OnTree writes each event into the global log and answers move questions with the global
// allow; the tests change allow, move nodes from C++ or Lua, and compare the log with the tree's
// real shape. Log empties what it reads, so the order of the checks matters.
class GuiTreeBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::diag::Supress(true);
        lua = std::make_unique<kx::lua::CLua>("tree", false);
        kx::bindings::BindGui(*lua);
        // An entry reads event:node:second, with user data for the nodes and "-" for no second
        // node: "3:1:2 " asks whether node 1 may go under node 2. It is written before the answer,
        // so a handler that fails still leaves its entry. MoveFirstUnderLast takes the second top
        // node as the last, which holds for trees with two.
        ASSERT_TRUE(lua->Run(R"(
            log = ''
            allow = true
            function OnTree(tree, event, node, second)
              log = log .. event .. ':' .. node.GetUserData() .. ':' .. (second and second.GetUserData() or '-') .. ' '
              if event == kx.gui.CTreeWidget.EventCheckNodeParent then
                if allow == 'fail' then error('the handler fails') end
                return allow
              end
              return true
            end
            function Install(tree) tree.SetEventHandler('OnTree') end
            function MoveFirstUnderLast(tree)
              local first = tree.GetFirstNode()
              local last = first.GetNextSibling()
              return tree.MoveNode(first, last, nil)
            end)"));
        kxbind::CallLuaFunction<void>(*lua, "Install", tree.get());
    }
    void TearDown() override
    {
        // The tree goes while its handler's state still exists; the last test takes the opposite
        // order.
        tree = nullptr;
        lua.reset();
        kx::diag::Supress(false);
    }
    std::string Log()
    {
        lua_State* L = lua->GetLuaState();
        lua_getglobal(L, "log");
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        // Emptied after each read, so a check sees only the events since the one before.
        EXPECT_TRUE(lua->Run("log = ''"));
        return text;
    }

    boost::intrusive_ptr<CTreeWidget> tree{new CTreeWidget};
    std::unique_ptr<kx::lua::CLua> lua;
};

TEST_F(GuiTreeBinding, TheScriptVetoesMovesAndHearsOfChanges)
{
    kx::graphics::CImage none{static_cast<kx::graphics::CTexture*>(nullptr)};
    CTreeWidget::CNode* a = tree->AddNode(none, u"a", 0, 1);
    CTreeWidget::CNode* g = tree->AddNode(none, u"g", 0, 2);
    g->RaiseFlag(CTreeWidget::FlagGroup);
    EXPECT_EQ(Log(), "0:1:- 0:2:- ");

    ASSERT_TRUE(lua->Run("allow = false"));
    EXPECT_FALSE(kxbind::CallLuaFunction<bool>(*lua, "MoveFirstUnderLast", tree.get()));
    // Only the question is logged; a move that happened would add event 1, as it does below.
    EXPECT_EQ(Log(), "3:1:2 ");
    EXPECT_EQ(tree->GetFirstNode(), a);

    ASSERT_TRUE(lua->Run("allow = true"));
    EXPECT_TRUE(kxbind::CallLuaFunction<bool>(*lua, "MoveFirstUnderLast", tree.get()));
    // The former parent is the invisible root, whose user data is 0.
    EXPECT_EQ(Log(), "3:1:2 1:1:0 ");
    EXPECT_EQ(a->GetParent(), g);

    // A handler that raises an error counts as a refusal.
    ASSERT_TRUE(lua->Run("allow = 'fail'"));
    EXPECT_FALSE(tree->MoveNode(*a, nullptr, nullptr));
    EXPECT_EQ(a->GetParent(), g);
    // Moving to no parent gives the handler nil as the second node, logged as "-".
    EXPECT_EQ(Log(), "3:1:- ");

    tree->RemoveNode(*a);
    EXPECT_EQ(Log(), "2:1:- ");
    EXPECT_EQ(g->GetFirstChild(), nullptr);

    // The selection as a script collects it, collapsed branches included.
    CTreeWidget::CNode* b = tree->AddNode(none, u"b", g, 0, 3);
    b->RaiseFlag(CTreeWidget::FlagSelected);
    g->RaiseFlag(CTreeWidget::FlagSelected);
    ASSERT_TRUE(lua->Run(R"(
        function Selected(tree)
          local nodes = kx.gui.CTreeWidget.SelectedNodesT()
          tree.GetSelectedNodes(nodes)
          for i = 0, nodes.size() - 1 do log = log .. nodes.at(i).GetUserData() end
          log = log .. select('#', nodes.at(nodes.size())) -- refused past the end: no value
        end)"));
    // Throws away the entry made by adding b, so that only the script's digits remain.
    Log();
    kxbind::CallLuaFunction<void>(*lua, "Selected", tree.get());
    // The group 2 comes before its child 3, and the final 0 is the number of values at() returned
    // past the end.
    EXPECT_EQ(Log(), "230");

    // A node the script kept after the tree freed it is refused, not read.
    ASSERT_TRUE(lua->Run("function Keep(tree) kept = tree.GetFirstNode() end"));
    kxbind::CallLuaFunction<void>(*lua, "Keep", tree.get());
    ASSERT_TRUE(lua->Run("log = tostring(kept.GetUserData())"));
    EXPECT_EQ(Log(), "2");
    tree->Clear();
    // "refused" is set first and survives only if the second statement fails before it assigns; a
    // value or nil would have replaced it.
    lua->Run("log = 'refused' log = tostring(kept.GetUserData())");
    EXPECT_EQ(Log(), "refused");
}

TEST_F(GuiTreeBinding, AHandlerWhoseHostIsGoneIsNotCalledAndRefusesMoves)
{
    kx::graphics::CImage none{static_cast<kx::graphics::CTexture*>(nullptr)};
    CTreeWidget::CNode* a = tree->AddNode(none, u"a", 0, 1);
    CTreeWidget::CNode* g = tree->AddNode(none, u"g", 0, 2);
    g->RaiseFlag(CTreeWidget::FlagGroup);
    lua.reset();
    EXPECT_FALSE(tree->MoveNode(*a, g, nullptr));
    // Both still share the root as parent, so the move was refused without a state to ask.
    EXPECT_EQ(a->GetParent(), g->GetParent());
    EXPECT_NE(tree->AddNode(none, u"b", g, 0, 3), nullptr) << "adding asks nothing";
}

} // namespace
