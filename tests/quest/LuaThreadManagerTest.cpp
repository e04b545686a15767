#include "tests/support/core/LogCapture.h"

#include "core/GroupTimer.h"
#include "core/MessageBox.h"
#include "core/TimeManager.h"
#include "quest/LuaThreadManager.h"
#include "script/CallLua.h"
#include "script/Lua.h"

#include <gtest/gtest.h>

namespace {

class LuaThreadManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::diag::Supress(true);
        for (kx::lua::CLua* lua : {&first, &second})
            ASSERT_TRUE(lua->Run("calls = 0 function ManageThreads() calls = calls + 1 end "
                                 "function Calls() return calls end"));
    }
    void TearDown() override
    {
        manager.Clear();
        manager.SetTimer(nullptr);
    }
    static int Calls(kx::lua::CLua& lua) { return kxbind::CallLuaFunction<int>(lua, "Calls"); }

    kx::test::CLogCapture log;
    kx::lua::CLua first{"", false};
    kx::lua::CLua second{"", false};
    qe::CLuaThreadManager& manager = qe::CLuaThreadManager::Instance();
};

TEST_F(LuaThreadManagerTest, ResumesTheThreadsOfTheLastStateEachFrame)
{
    manager.ManageThreads(); // no state yet
    manager.SetLua(first);
    manager.SetLua(second);
    manager.ManageThreads();
    manager.ManageThreads();
    EXPECT_EQ(Calls(first), 0);
    EXPECT_EQ(Calls(second), 2);
    manager.Clear();
    manager.ManageThreads();
    EXPECT_EQ(Calls(second), 2);
}

TEST_F(LuaThreadManagerTest, AFailingCallIsReportedOnceAndTheGameGoesOn)
{
    ASSERT_TRUE(first.Run("function ManageThreads() error('thread broke') end"));
    manager.SetLua(first);
    for (int i = 0; i < 5; ++i)
        manager.ManageThreads();
    EXPECT_EQ(log.Count("caption: Lua Error"), 1) << log.Text(); // one box, not one per frame
    EXPECT_EQ(log.Count("ManageThreads failed"), 1);

    ASSERT_TRUE(second.Run("ManageThreads = nil"));
    manager.SetLua(second); // a new state is managed again, and a missing function is reported once too
    manager.ManageThreads();
    manager.ManageThreads();
    EXPECT_EQ(log.Count("ManageThreads failed"), 2);
}

TEST_F(LuaThreadManagerTest, ElapsedTimeOfTheTimerGroup)
{
    EXPECT_EQ(manager.GetElapsedTime(), 0.0f);
    kx::core::CGroupTimer* group = kx::core::CTimeManager::Instance().AttachGroupTimer("quest_threads");
    group->SetTime(1234);
    manager.SetTimer(group);
    EXPECT_EQ(manager.GetElapsedTime(), 1234.0f);
    manager.SetTimer(nullptr);
    group->Destroy();
    manager.Error("shown");
    EXPECT_TRUE(log.Contains("caption: Lua Error\nmessage: shown"));
}

} // namespace
