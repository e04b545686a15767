#include "tests/support/core/LogCapture.h"

#include "core/diag/MessageBox.h"
#include "core/time/GroupTimer.h"
#include "core/time/ScriptTimeLimit.h"
#include "core/time/TimeManager.h"
#include "quest/scripts/LuaThreadManager.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"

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

// The scripts' threads run as coroutines resumed each frame: one that never yields is stopped at its line and the
// next frame calls the manager again.
TEST_F(LuaThreadManagerTest, AThreadThatNeverYieldsIsStoppedAtItsLine)
{
    using kx::core::CScriptTimeLimit;
    CScriptTimeLimit::SetLimitMilliseconds(100);
    ASSERT_TRUE(first.Run("frames = 0\n"
                          "local loop = coroutine.wrap(function()\n"
                          "  while true do end\n"
                          "end)\n"
                          "function ManageThreads() frames = frames + 1 if frames == 1 then loop() end end\n"
                          "function Frames() return frames end"));
    manager.SetLua(first);
    manager.ManageThreads();
    manager.ManageThreads();
    CScriptTimeLimit::SetLimitMilliseconds(CScriptTimeLimit::kDefaultMilliseconds);
    EXPECT_EQ(kxbind::CallLuaFunction<int>(first, "Frames"), 2);
    EXPECT_EQ(log.Count("script ran longer than 0.1 s: stopped at [string \"frames = 0...\"]:3"), 2) << log.Text();
}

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

// A thread that fails every frame gives one box per distinct failure, and the manager keeps calling: the threads
// that still work keep running, and a failure that comes later is reported too. An error value that is not text is
// told by its __tostring or its type, at its line: two tables raised at two lines are two failures.
TEST_F(LuaThreadManagerTest, KeepsCallingAndReportsEachDistinctFailureOnce)
{
    ASSERT_TRUE(
        first.Run("frame = 0\n"
                  "function ManageThreads() frame = frame + 1\n"
                  "  if frame >= 3 and frame < 6 then error('thread broke') end\n"
                  "  if frame == 6 then error(setmetatable({}, { __tostring = function() return 'told' end })) end\n"
                  "  if frame == 7 then error({}) end\n"
                  "  if frame >= 8 then error({}) end end\n"
                  "function Frame() return frame end"));
    manager.SetLua(first);
    for (int i = 0; i < 10; ++i)
        manager.ManageThreads();
    EXPECT_EQ(kxbind::CallLuaFunction<int>(first, "Frame"), 10); // still called after each failure
    // Each report is one box: its line on the message channel and its line on the script channel.
    EXPECT_EQ(log.Count("caption: Lua Error"), 4) << log.Text();
    EXPECT_EQ(log.Count("thread broke"), 2);
    EXPECT_EQ(log.Count(":4: told\n"), 2);
    EXPECT_EQ(log.Count(":5: (error object is a table value)"), 2);
    EXPECT_EQ(log.Count(":6: (error object is a table value)"), 2);
    EXPECT_EQ(log.Count("Called by the engine as ManageThreads."), 8);

    ASSERT_TRUE(second.Run("ManageThreads = nil"));
    manager.SetLua(second); // a new state starts with nothing reported; a missing function is reported once
    manager.ManageThreads();
    manager.ManageThreads();
    EXPECT_EQ(log.Count("can't find function ManageThreads."), 2);
    ASSERT_TRUE(second.Run("function ManageThreads() end"));
    manager.ManageThreads();
    EXPECT_EQ(log.Count("caption: Lua Error"), 5);
}

// Lua's coroutine.wrap puts the position of the line that resumed a thread before the position its error already has:
// a one-line script that starts a thread and fails in it is named at its line once; a thread resumed from another
// line keeps both lines.
TEST_F(LuaThreadManagerTest, AThreadsErrorNamesTheLineThatRaisedItOnce)
{
    const std::string description = "properties/quest.xml: object \"cup\": s1";
    const struct {
        const char* script;
        const char* report;
    } cases[] = {
        {"function ManageThreads() coroutine.wrap(function() error('broke once') end)() end",
         "message: properties/quest.xml: object \"cup\": s1, line 1: broke once\n"},
        {"local thread = coroutine.wrap(function() error('broke at 1') end)\nfunction ManageThreads() thread() end",
         "message: properties/quest.xml: object \"cup\": s1, line 2: properties/quest.xml: object \"cup\": s1, line 1: "
         "broke at 1\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(first.RunDescribed(c.script, description));
        manager.SetLua(first);
        manager.ManageThreads();
        EXPECT_EQ(log.Count(c.report), 1) << log.Text();
    }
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
