// What outlives its owner in the quest engine: scenes, objects and states kept after their level, scene or group
// went; the thread manager and a mini-game widget whose Lua state went with its level; widget effects whose
// timer group went first. Each read freed memory before.

#include "core/diag/MessageBox.h"
#include "core/time/TimeManager.h"
#include "gui/Widget.h"
#include "gui/effects/ColorChangeEffect.h"
#include "gui/effects/EffectTimer.h"
#include "quest/Level.h"
#include "quest/Scene.h"
#include "quest/objects/SceneGroup.h"
#include "quest/objects/SceneObject.h"
#include "quest/scripts/LuaThreadManager.h"
#include "quest/widgets/MiniGameWidget.h"
#include "script/lua/Lua.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using qe::CBaseSceneObjectPtrT;

// A level, scene, group, state and object linked into one small tree. The struct keeps its own
// handle to each node, so a test chooses which nodes go, and in what order, by resetting handles.
struct Tree {
    qe::CLevelPtrT level{new qe::CLevel()};
    qe::CScenePtrT scene{new qe::CScene()};
    qe::CSceneGroupPtrT group{new qe::CSceneGroup()};
    CBaseSceneObjectPtrT state{new qe::CSceneObject()};
    CBaseSceneObjectPtrT object{new qe::CSceneObject()};

    // Links are made from the leaf up: the state is in the group before the group enters the
    // scene, and the scene enters the level last.
    Tree()
    {
        state->SetParentGroup(group.get());
        group->InsertChild(state, nullptr);
        scene->InsertObject(group, nullptr);
        scene->InsertObject(object, nullptr);
        level->InsertScene(scene, nullptr);
    }
};

TEST(QuestBackLinks, ChildrenKeptAfterTheirOwnerWentPointAtNothing)
{
    {
        Tree t;
        qe::CScenePtrT kept = t.scene;
        // The tree's own handle goes first, so once the level is reset too, kept is the one handle
        // the test still holds.
        t.scene.reset();
        t.level.reset();
        EXPECT_EQ(kept->GetParentLevel(), nullptr);
    }
    {
        // The object sits directly in the scene, while the state reaches it through the group. The
        // state therefore has two links to lose, and both are checked.
        Tree t;
        CBaseSceneObjectPtrT keptObject = t.object, keptState = t.state;
        t.object.reset();
        t.state.reset();
        t.group.reset();
        t.level.reset();
        t.scene.reset();
        EXPECT_EQ(keptObject->GetParentScene(), nullptr);
        EXPECT_EQ(keptState->GetParentScene(), nullptr);
        EXPECT_EQ(keptState->GetParentGroup(), nullptr);
    }
}

// Every handle stays held here, so no owner is destroyed: the links must be cleared by the Remove
// calls themselves.
TEST(QuestBackLinks, RemovedChildrenLeaveTheirOwnerWhileItStays)
{
    Tree t;
    t.level->RemoveScene(*t.scene);
    EXPECT_EQ(t.scene->GetParentLevel(), nullptr);
    t.scene->RemoveObject(*t.object);
    EXPECT_EQ(t.object->GetParentScene(), nullptr);
    t.group->RemoveChild(*t.state);
    EXPECT_EQ(t.state->GetParentGroup(), nullptr);
    EXPECT_EQ(t.state->GetParentScene(), nullptr) << "a state leaves its group's scene with its group";
    // What stays keeps its links.
    EXPECT_EQ(t.group->GetParentScene(), t.scene.get());
}

// The thread manager is one shared instance. Clearing it in TearDown, which also runs after a
// failed ASSERT, keeps one test's state out of the next.
struct LuaStates : ::testing::Test {
    void SetUp() override { kx::diag::Supress(true); }
    void TearDown() override { qe::CLuaThreadManager::Instance().Clear(); }
};

TEST_F(LuaStates, TheThreadManagerLetsAStateThatWentGo)
{
    auto lua = std::make_unique<kx::lua::CLua>("", false);
    ASSERT_TRUE(lua->Run("function ManageThreads() end"));
    qe::CLuaThreadManager& manager = qe::CLuaThreadManager::Instance();
    manager.SetLua(*lua);
    EXPECT_EQ(manager.GetLua(), lua.get());
    lua.reset();
    EXPECT_EQ(manager.GetLua(), nullptr);
    // With no state left, this call has to return quietly; there is no result to check, only that
    // it gets through.
    manager.ManageThreads();
}

TEST_F(LuaStates, AMiniGameWidgetWhoseStateWentCallsNothing)
{
    auto lua = std::make_unique<kx::lua::CLua>("minigame_state", false);
    // Down returns true, so a false from OnMouseDown later tells that it did not run. The downs
    // count cannot tell, as it goes with the state.
    ASSERT_TRUE(lua->Run("Game = {} function Game.Down() downs = (downs or 0) + 1 return true end"));
    boost::intrusive_ptr<kminigames::CMiniGameWidget> game(new kminigames::CMiniGameWidget());
    game->SetGroupScriptName("Game.");
    game->SetHandlerName(kminigames::CMiniGameWidget::OnMouseDownHandler, "Down");
    game->SetOnLoadScriptName("", "minigame_state");
    game->SetSize(100, 100);
    EXPECT_EQ(game->GetLua(), lua.get());
    lua.reset();
    EXPECT_EQ(game->GetLua(), nullptr);
    EXPECT_FALSE(game->OnMouseDown({5, 5}, kx::gui::CBaseWidget::LeftButton, 0, false));
    game->DoUpdate();
    // A new state of the id is taken when the widget is pointed at it again.
    kx::lua::CLua next("minigame_state", false);
    // The same two arguments as before: the repeated call is what looks the id up again. As next
    // is declared after game, it is also destroyed first, so the widget loses a state once more
    // when the test ends.
    game->SetOnLoadScriptName("", "minigame_state");
    EXPECT_EQ(game->GetLua(), &next);
}

TEST(EffectTimers, AnEffectWhoseTimerGroupWentEndsOnItsTarget)
{
    kx::core::CTimeManager& time = kx::core::CTimeManager::Instance();
    kx::core::CGroupTimer* group = time.AttachGroupTimer("lifetimes_fx");
    {
        kx::gui::CEffectTimer timer(group);
        ASSERT_NE(timer.Get(), nullptr);
        time.RemoveGroupTimer(group);
        EXPECT_EQ(timer.Get(), nullptr);
        // An infinite time lies past any finite end, so an effect that reads it counts as
        // finished.
        EXPECT_TRUE(std::isinf(timer.Now()));
    } // the handle does not remove the timer a second time

    group = time.AttachGroupTimer("lifetimes_fx");
    kx::gui::CWidget widget("w", 0, 0);
    const kx::graphics::Color target(10, 20, 30, 40);
    boost::intrusive_ptr<kx::gui::CColorChangeEffect> fade(new kx::gui::CColorChangeEffect(target, 5000, 0, group));
    fade->InitWidget(widget);
    // The clock is not updated between InitWidget and the single UpdateWidget, so the fade reaches
    // its target because the group went, not because time passed.
    time.RemoveGroupTimer(group);
    fade->UpdateWidget(widget);
    EXPECT_TRUE(fade->IsDead());
    EXPECT_EQ(widget.GetColor(), target);
}

} // namespace
