// The engine's look-ups and calls into Lua with scripts that raise where the engine reads (a strict-globals guard,
// handler tables and objects whose __index fails, finalisers that fail) and with a full pool: each is reported
// and the process goes on (before, Lua's panic handler ended it).

#include "script/bind/ProtectedLua.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/script/ReportingLua.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kxbind::CallLuaFunction;
using kxbind::LuaValueTypeAt;

struct ProtectedLuaTest : ::testing::Test {
    void SetUp() override { top = lua_gettop(lua.GetLuaState()); }
    void TearDown() override { EXPECT_EQ(lua_gettop(lua.GetLuaState()), top); }
    std::string Reports() const
    {
        std::string all;
        for (const std::string& r : lua.reports)
            all += r + "\n";
        return all;
    }
    kx::test::CLogCapture capture;
    kx::test::CReportingLua lua;
    int top = 0;
};

TEST_F(ProtectedLuaTest, LookUpsThatRaiseCountAsAbsentAndTheCallsGoOn)
{
    ASSERT_TRUE(
        lua.Run("function Present(n) return n + 1 end "
                "Base = { Inherited = function() return 5 end } "
                "instance = setmetatable({}, { __index = setmetatable({}, { __index = Base }) }) "
                "handlers = setmetatable({ OnKnown = function() return true end }, "
                "  { __index = function(_, k) error('no handler ' .. k) end }) "
                "proxy = newproxy(true) getmetatable(proxy).__index = function(_, k) error('proxy has no ' .. k) end "
                "local strict = { __index = function(_, k) error('undefined global ' .. k, 2) end } "
                "setmetatable(_G, strict)"));
    // Absent names: the guards are asked (the table has an __index) and raise; the engine takes them as absent.
    const char* absent[] = {"OnDraw", "ManageThreads", "handlers.OnMouseMove", "proxy.Field", "handlers.a.b"};
    for (const char* path : absent) {
        EXPECT_EQ(LuaValueTypeAt(lua, path), LUA_TNIL) << path;
        EXPECT_FALSE(lua.IsLuaValueDefined(path)) << path;
        lua.reports.clear();
        EXPECT_FALSE(CallLuaFunction<bool>(lua, path)) << path;
        ASSERT_EQ(lua.reports.size(), 1u) << path << "\n" << Reports();
        EXPECT_EQ(lua.reports[0], std::string("CallLuaFunction: error - can't find function ") + path + ".");
    }
    // Present names are read raw and never reach the guards.
    lua.reports.clear();
    EXPECT_EQ(LuaValueTypeAt(lua, "Present"), LUA_TFUNCTION);
    EXPECT_EQ(CallLuaFunction<int>(lua, "Present", 41), 42);
    EXPECT_TRUE(CallLuaFunction<bool>(lua, "handlers.OnKnown"));
    // Inherited through a chain of __index tables, as Lua reads it.
    EXPECT_EQ(CallLuaFunction<int>(lua, "instance.Inherited"), 5);
    EXPECT_TRUE(lua.reports.empty()) << Reports();
    // The guard's text reaches the log once, not once a frame.
    EXPECT_EQ(capture.Count("looking up 'OnDraw' raised"), 1) << capture.Text();
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FALSE(lua.IsLuaValueDefined("OnDraw"));
    EXPECT_EQ(capture.Count("undefined global OnDraw"), 1) << capture.Text();
}

TEST_F(ProtectedLuaTest, AHandlerThatRaisesIsReportedWithItsTextAndTheNextCallWorks)
{
    ASSERT_TRUE(lua.Run("calls = 0 "
                        "function Broken() local t = setmetatable({}, { __index = function() error('deep') end }) "
                        "  return t.x end "
                        "function Counted() calls = calls + 1 return calls end "
                        "function Number() error(7) end"));
    EXPECT_EQ(CallLuaFunction<int>(lua, "Broken"), 0);
    ASSERT_EQ(lua.reports.size(), 1u);
    EXPECT_NE(lua.reports[0].find("deep"), std::string::npos) << lua.reports[0];
    EXPECT_EQ(CallLuaFunction<int>(lua, "Number"), 0);
    ASSERT_EQ(lua.reports.size(), 2u);
    EXPECT_NE(lua.reports[1].find("7"), std::string::npos) << lua.reports[1];
    EXPECT_EQ(CallLuaFunction<int>(lua, "Counted"), 1);
    EXPECT_EQ(CallLuaFunction<int>(lua, "Counted"), 2);
}

uint32_t g_protectedNow = 0;
uint32_t ProtectedNow() { return g_protectedNow; }

TEST_F(ProtectedLuaTest, AFinaliserThatRaisesDuringACollectionStepIsReported)
{
    kx::lua::CLua::SetTimeSource(&ProtectedNow);
    kx::test::CReportingLua named("protected_gc");
    ASSERT_TRUE(
        named.Run("collectgarbage('stop') "
                  "do local p = newproxy(true) getmetatable(p).__gc = function() error('finaliser broke') end end "
                  "for i = 1, 50 do local q = newproxy(true) end"));
    for (int i = 0; i < 200 && named.reports.empty(); ++i) {
        g_protectedNow += 1001;
        kx::lua::CLua::UpdateGarbageCollection();
    }
    kx::lua::CLua::SetTimeSource(nullptr);
    ASSERT_EQ(named.reports.size(), 1u);
    EXPECT_NE(named.reports[0].find("finaliser broke"), std::string::npos) << named.reports[0];
    EXPECT_TRUE(named.Run("after = 1"));
}

int g_exhausted = 0;

TEST_F(ProtectedLuaTest, AFullPoolIsReportedOnceAndAskedToEndWhenNothingCanBeFreed)
{
    kxbind::ForgetOutOfMemoryReports();
    kxbind::SetLuaExhaustedHandler([](void* count) { ++*static_cast<int*>(count); }, &g_exhausted);
    ASSERT_TRUE(lua.Run("function Handler(n) return n end "
                        "function Grow() hog[#hog + 1] = ('y'):rep(2000) .. #hog end"));
    // Held by a local of the call that failed: freed, and the scripts go on.
    EXPECT_FALSE(lua.Run("local t = {} while true do t[#t + 1] = ('z'):rep(4000) .. #t end"));
    ASSERT_EQ(lua.reports.size(), 1u) << Reports();
    EXPECT_NE(lua.reports[0].find("the game goes on"), std::string::npos) << lua.reports[0];
    EXPECT_EQ(g_exhausted, 0);
    EXPECT_TRUE(lua.Run("after = ('w'):rep(100000)"));
    // Held by a global: a collection frees nothing, and the player, told before that the game goes on, hears
    // that it ends.
    EXPECT_FALSE(lua.Run("hog = {} while true do hog[#hog + 1] = ('x'):rep(4000) .. #hog end"));
    ASSERT_EQ(lua.reports.size(), 2u) << Reports();
    EXPECT_NE(lua.reports[1].find("not enough memory"), std::string::npos) << lua.reports[1];
    EXPECT_NE(lua.reports[1].find("the game saves and ends"), std::string::npos) << lua.reports[1];
    EXPECT_EQ(g_exhausted, 1);
    // Later look-ups (new strings) and calls that run out again fail without a second report, and the end is
    // asked for once.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(lua.IsLuaValueDefined("NeverSeenName" + std::to_string(i)));
        for (int k = 0; k < 50; ++k)
            CallLuaFunction<void>(lua, "Grow");
        CallLuaFunction<int>(lua, "Handler", i);
    }
    EXPECT_EQ(lua.reports.size(), 2u) << Reports();
    EXPECT_EQ(g_exhausted, 1);
    kxbind::SetLuaExhaustedHandler(nullptr, nullptr);
}

// A body that counts its runs through its context and leaves, for the script, the function Lua ran it in (what a
// script finds on the stack below the code a body runs) and its context as a bare pointer.
int CountAndShowItself(lua_State* L)
{
    ++*static_cast<int*>(lua_touserdata(L, 1));
    lua_Debug ar;
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "f", &ar))
        lua_setglobal(L, "entered_through");
    lua_pushvalue(L, 1);
    lua_setglobal(L, "bare_pointer");
    return 0;
}

TEST_F(ProtectedLuaTest, TheFunctionABodyRunsInRefusesEveryCallButTheEnginesOwn)
{
    int runs = 0;
    ASSERT_EQ(kxbind::RunProtected(lua.GetLuaState(), &CountAndShowItself, &runs), 0);
    ASSERT_EQ(runs, 1);
    for (const char* call :
         {"entered_through()", "entered_through(bare_pointer)", "entered_through(5, bare_pointer)",
          "entered_through({})", "coroutine.wrap(function(p) return entered_through(p) end)(bare_pointer)"}) {
        lua.reports.clear();
        EXPECT_FALSE(lua.Run(call)) << call;
        ASSERT_EQ(lua.reports.size(), 1u) << call;
        EXPECT_NE(lua.reports[0].find("runs only the engine's own calls"), std::string::npos) << lua.reports[0];
    }
    EXPECT_EQ(runs, 1);
    // The engine's own calls still run, each once.
    ASSERT_EQ(kxbind::RunProtected(lua.GetLuaState(), &CountAndShowItself, &runs), 0);
    EXPECT_EQ(runs, 2);
}

} // namespace
