// os.exit in a game is final: the script that called it stops there, whatever road it took to the call and whatever
// it wraps the call in, and the game hears of it once, with the script's own place.

#include "script/lua/ScriptExit.h"
#include "core/time/ScriptTimeLimit.h"
#include "script/bind/CallLua.h"
#include "script/bind/Trampoline.h"
#include "tests/support/script/ReportingLua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kx::core::CScriptTimeLimit;

// What a game does with the request: the stop that ends every running script.
struct Exits {
    std::vector<std::string> places;
    int status = -1;
};

bool AskedToExit(void* context, int status, const std::string& where)
{
    auto* exits = static_cast<Exits*>(context);
    exits->places.push_back(where);
    exits->status = status;
    CScriptTimeLimit::RequestStop();
    return true;
}

// A bound call that calls back into the scripts, as a widget's event does.
int CallBackBody(lua_State* L)
{
    kxbind::CallLuaFunction<void>(kxbind::CHost::ForState(L), "Callback");
    return 0;
}

class ScriptExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::lua::SetExitHandler(&AskedToExit, &exits);
        lua_register(lua.GetLuaState(), "CallBack", &kxbind::i::Trampoline<&CallBackBody>);
    }
    void TearDown() override
    {
        kx::lua::SetExitHandler(nullptr, nullptr);
        CScriptTimeLimit::ResetForNextGame();
    }
    // Runs code in a fresh state of the game: no stop asked for, no global "after".
    bool RunFresh(const std::string& code)
    {
        CScriptTimeLimit::ResetForNextGame();
        exits = {};
        lua.reports.clear();
        return lua.Run("after = nil") && lua.Run(code);
    }
    std::string Global(const char* name)
    {
        lua_getglobal(lua.GetLuaState(), name);
        std::string value = lua_isnil(lua.GetLuaState(), -1) ? "nil" : luaL_typename(lua.GetLuaState(), -1);
        lua_pop(lua.GetLuaState(), 1);
        return value;
    }

    Exits exits;
    kx::test::CReportingLua lua;
};

TEST_F(ScriptExitTest, NothingOfTheCallingScriptRunsAfterTheExitWhateverCatchesIt)
{
    const char* const cases[] = {
        "os.exit(3)\nafter = 1",
        "pcall(os.exit, 3)\nafter = 1",
        "local ok = pcall(pcall, os.exit, 3)\nafter = ok",
        "xpcall(function() os.exit(3) end, function() after = 1 end)\nafter = 2",
        "xpcall(function() os.exit(3) end, print)\nafter = 2",
        "coroutine.resume(coroutine.create(function() os.exit(3) end))\nafter = 1",
        "pcall(coroutine.wrap(function() os.exit(3) end))\nafter = 1",
        "local t = setmetatable({}, {__index = function() os.exit(3) end})\npcall(function() return t.x end)\nafter = "
        "1",
        "load(function() os.exit(3) end)\nafter = 1",
        "table.sort({1, 2, 3}, function() pcall(os.exit, 3) after = 1 end)",
        "string.gsub('ab', '.', function() pcall(os.exit, 3) end)\nafter = 1",
        // The engine swallows the error of its call back; the script that made the bound call goes no further, on
        // the main thread or in a coroutine.
        "function Callback() os.exit(3) end\nCallBack()\nafter = 1",
        "function Callback() os.exit(3) end\ncoroutine.wrap(function() CallBack() after = 1 end)()\nafter = 2",
        "function Callback() os.exit(3) end\ncoroutine.resume(coroutine.create(function() CallBack() after = 1 end))\n"
        "after = 2",
        // A finaliser runs without hooks: its own pcall lets the stop through.
        "local p = newproxy(true)\ngetmetatable(p).__gc = function() pcall(os.exit, 3) after = 1 end\np = nil\n"
        "collectgarbage('collect')\nafter = 2",
    };
    for (const char* code : cases) {
        EXPECT_FALSE(RunFresh(code)) << code;
        EXPECT_EQ(Global("after"), "nil") << code;
        EXPECT_EQ(exits.places.size(), 1u) << code;
        EXPECT_EQ(exits.status, 3) << code;
        EXPECT_TRUE(lua.reports.empty()) << code << "\n" << lua.reports.front();
    }
}

TEST_F(ScriptExitTest, ProtectedCallsKeepLuasAnswersWhenNoExitIsUnderWay)
{
    ASSERT_TRUE(RunFresh("local a, b, c = pcall(function(x) return x, 2 end, 1)\n"
                         "assert(a == true and b == 1 and c == 2)\n"
                         "local ok, e = pcall(error, 'e', 0) assert(not ok and e == 'e')\n"
                         "local ok2, h = xpcall(function() error('x', 0) end, function(m) return m .. '!' end)\n"
                         "assert(not ok2 and h == 'x!')\n"
                         "local co = coroutine.create(function(v) local w = coroutine.yield(v + 1) return w * 2 end)\n"
                         "local r1, v1 = coroutine.resume(co, 1) assert(r1 and v1 == 2)\n"
                         "local r2, v2 = coroutine.resume(co, 5) assert(r2 and v2 == 10)\n"
                         "local r3, v3 = coroutine.resume(co) assert(not r3 and v3 == 'cannot resume dead coroutine')\n"
                         "assert(select('#', pcall(function() end)) == 1)\n"
                         "local ok3, m = pcall(coroutine.resume, 1)\n"
                         "assert(not ok3 and m:find('coroutine expected'), m)\n"
                         "after = 1"));
    EXPECT_EQ(Global("after"), "number");
    EXPECT_TRUE(exits.places.empty());
}

TEST_F(ScriptExitTest, TheExitIsPlacedAtTheScriptsOwnLine)
{
    struct Case {
        const char* code;
        const char* description; // empty: a plain chunk
        const char* place;
    };
    const Case cases[] = {
        {"local x = 1\nos.exit(3)", "", "[string \"local x = 1...\"]:2"},
        {"\npcall(os.exit, 3)", "", "[string \"...\"]:2"},
        {"local a = 1\n\nos.exit(2)", "properties/quest.xml: level \"garden\": script",
         "properties/quest.xml: level \"garden\": script, line 3"},
    };
    for (const Case& c : cases) {
        RunFresh("");
        if (*c.description)
            lua.RunDescribed(c.code, c.description);
        else
            lua.Run(c.code);
        ASSERT_EQ(exits.places.size(), 1u) << c.code;
        EXPECT_EQ(exits.places[0], c.place) << c.code;
    }
}

} // namespace
