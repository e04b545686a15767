/*
 * Checks calls from C++ into Lua by dotted path: how arguments and results convert, and what a
 * failed call reports and returns. One fixture loads a table of small Lua functions, and each of
 * its tests calls into that table and reads the host's list of reports, which has to be cleared
 * wherever an earlier call was meant to fail. The second half checks the binder that publishes the
 * engine's areas. It works through process-wide binder slots and a global log, so it empties the
 * slots when it ends.
 */
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"
#include "tests/support/script/ReportingLua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kxbind::CallLuaFunction;

// The default id of 3 is what the Describe call prints; the test later changes it to 9 to tell a
// fresh copy from the first value.
struct Window {
    int id = 3;
    int Id() const { return id; }
};

// The game's host, with the reports kept for the checks.
class RecordingLua : public kx::test::CReportingLua {
public:
    // The order matters: the class is complete before it joins the namespace, and the namespace is
    // registered before the declaration ends. From then on a Window can be passed to scripts and
    // named in reports as ui.Window.
    RecordingLua()
    {
        using namespace kxbind::i;
        BeginDeclaration();
        NamespaceDeclaration* ns = CreateNamespaceDeclaration("ui");
        ClassDeclaration<Window> window("Window");
        window.Method("Id", &Window::Id);
        ns->AddClass(window);
        RegisterNamespace(ns);
        EndDeclaration();
    }
};

// Records the Lua stack height after the script has run and compares it after each test, so a call
// that leaves a value behind fails the test even when its result was right.
struct CallLuaTest : ::testing::Test {
    void SetUp() override
    {
        // Methods of a bound object are called with a dot, as in w.Id(). Huge and NaN return
        // numbers that an integer type cannot hold, and FailsWithTable raises an error value that
        // has no text.
        ASSERT_TRUE(
            lua.Run("game = { calls = 0 } "
                    "function game.OnActivate(active) game.calls = game.calls + 1 game.last = active end "
                    "function game.Nothing() end "
                    "function game.One() return 1 end "
                    "function game.Text() return 'one' end "
                    "function game.Table() return {} end "
                    "function game.Huge() return 2^32 + 5 end "
                    "function game.NaN() return 0/0 end "
                    "function game.Fails() error('handler broke') end "
                    "function game.FailsWithTable() error({ code = 7 }) end "
                    "function game.WindowId(w) return w.Id() end "
                    "function game.Describe(w, n, flag) "
                    "  if w == nil then return 'nil' end return w.Id() .. ':' .. n .. ':' .. tostring(flag) end "
                    "function game.Twice(n) return n * 2 end "
                    "function game.MakeWindow() return nil end"));
        top = lua_gettop(lua.GetLuaState());
    }
    void TearDown() override { EXPECT_EQ(lua_gettop(lua.GetLuaState()), top); }
    RecordingLua lua;
    int top = 0;
};

TEST_F(CallLuaTest, CallsByDottedPathWithConvertedArgumentsAndResult)
{
    CallLuaFunction<void>(lua, "game.OnActivate", true);
    EXPECT_EQ(CallLuaFunction<int>(lua, "game.calls.x"), 0); // a number is not a table: not found
    // The failed lookup above filed a report, which would otherwise break the check for an empty
    // list at the end.
    lua.reports.clear();
    EXPECT_EQ(CallLuaFunction<int>(lua, "game.Twice", 21), 42);
    EXPECT_TRUE(CallLuaFunction<bool>(lua, "game.One")); // a number converts to bool
    Window w;
    // The three arguments come back joined as 3, 5 and false. The null Window in the next call
    // arrives as nil, so the function takes its early return.
    EXPECT_STREQ(CallLuaFunction<const char*>(lua, "game.Describe", &w, 5, false), "3:5:false");
    EXPECT_STREQ(CallLuaFunction<const char*>(lua, "game.Describe", static_cast<Window*>(nullptr), 0, true), "nil");
    w.id = 9;
    EXPECT_EQ(CallLuaFunction<int>(lua, "game.WindowId", w), 9); // an object by value arrives as a copy
    EXPECT_TRUE(lua.reports.empty());
    EXPECT_TRUE(lua.IsLuaValueDefined("game.OnActivate"));
}

TEST_F(CallLuaTest, FailuresAreReportedAndGiveTheDefaultResult)
{
    // Each case is a lambda without captures, so calls with different result types fit one
    // function pointer. Each turns its result into a bool that is false for the default value: a
    // failed int call gives 0, and 0 != 0 is false.
    const struct {
        bool (*call)(RecordingLua&);
        const char* report;
    } cases[] = {
        {[](RecordingLua& l) { return CallLuaFunction<bool>(l, "game.Missing"); },
         "CallLuaFunction: error - can't find function game.Missing."},
        // A result that does not convert starts with the one sentence callers look for, then names the call, what
        // the engine takes and what it was given.
        {[](RecordingLua& l) { return CallLuaFunction<bool>(l, "game.Nothing"); },
         "CallLuaFunction: return value can't be converted to desired type. game.Nothing: the engine takes a boolean "
         "(bool), the script returned nil (or nothing).\nCalled by the engine as game.Nothing."},
        {[](RecordingLua& l) { return CallLuaFunction<int>(l, "game.Text") != 0; },
         "CallLuaFunction: return value can't be converted to desired type. game.Text: the engine takes a number "
         "(int), the script returned a string."},
        {[](RecordingLua& l) { return CallLuaFunction<const char*>(l, "game.Table") != nullptr; },
         "CallLuaFunction: return value can't be converted to desired type. game.Table: the engine takes a string "
         "(const char*), the script returned a table."},
        {[](RecordingLua& l) { return CallLuaFunction<Window*>(l, "game.One") != nullptr; },
         "CallLuaFunction: return value can't be converted to desired type. game.One: the engine takes an engine "
         "object (ui.Window*), the script returned a number."},
        // A number the type cannot hold is such a result, named by its value (and not refused as an argument too).
        {[](RecordingLua& l) { return CallLuaFunction<int>(l, "game.Huge") != 0; },
         "CallLuaFunction: return value can't be converted to desired type. game.Huge: the engine takes a number "
         "(int), the script returned the number 4294967301.\nCalled by the engine as game.Huge."},
        {[](RecordingLua& l) { return CallLuaFunction<unsigned>(l, "game.NaN") != 0; },
         "CallLuaFunction: return value can't be converted to desired type. game.NaN: the engine takes a number "
         "(unsigned), the script returned the number nan.\nCalled by the engine as game.NaN."},
        {[](RecordingLua& l) { return CallLuaFunction<bool>(l, "game.Fails"); }, "handler broke"},
    };
    for (const auto& c : cases) {
        lua.reports.clear();
        EXPECT_FALSE(c.call(lua));
        // Exactly one report per failure: a second one, say from both the conversion and the call,
        // fails here.
        ASSERT_EQ(lua.reports.size(), 1u) << c.report;
        const size_t at = lua.reports[0].find(c.report);
        EXPECT_NE(at, std::string::npos) << lua.reports[0];
        // The engine's own reports open with their sentence; a script's error comes after Lua's position.
        if (std::string_view(c.report).starts_with("CallLuaFunction"))
            EXPECT_EQ(at, 0u) << lua.reports[0];
    }
    // An error value that is not text is reported by its type, at the line that raised it, and the call named.
    lua.reports.clear();
    // The error value is a table, so the report cannot quote it, yet the call still gives the
    // default 0.
    EXPECT_EQ(CallLuaFunction<int>(lua, "game.FailsWithTable"), 0);
    ASSERT_EQ(lua.reports.size(), 1u);
    EXPECT_NE(lua.reports[0].find(":1: (error object is a table value)\nstack traceback:"), std::string::npos)
        << lua.reports[0];
    EXPECT_TRUE(lua.reports[0].ends_with("\nCalled by the engine as game.FailsWithTable.")) << lua.reports[0];
    lua.reports.clear();
    EXPECT_EQ(lua_gettop(lua.GetLuaState()), top);
    // Nil is a valid result for a pointer, whereas the same nil from game.Nothing is reported when
    // a bool is wanted.
    EXPECT_EQ(CallLuaFunction<Window*>(lua, "game.MakeWindow"), nullptr);
    EXPECT_TRUE(lua.reports.empty()); // nil converts to a null pointer
}

} // namespace

#include "script/lua/FrameworkBinder.h"

namespace {

// The order in which the binders ran, added to by each area binder and by the application binder.
std::vector<std::string> g_bound;
int Answer() { return 42; }

// Publishes kx.<area>.Answer in a declaration of its own. Each area creates a new kx namespace, so
// the final script, which reads both kx.core and kx.gui, works only if registration adds to the
// existing kx table instead of replacing it.
void BindAreaWithFunction(kx::lua::CLua& lua, const char* area)
{
    using namespace kxbind::i;
    g_bound.push_back(area);
    lua.BeginDeclaration();
    NamespaceDeclaration* kx = kxbind::CHost::CreateNamespaceDeclaration("kx");
    NamespaceDeclaration* ns = kxbind::CHost::CreateNamespaceDeclaration(area);
    ns->AddFunction(DeclareFunction("Answer", &Answer));
    kx->AddNamespace(ns);
    lua.RegisterNamespace(kx);
    lua.EndDeclaration();
}

// In the order the binder is expected to run them. The index is also the BindArea value under
// which the test plugs each one in.
const char* const kAreaNames[] = {"core", "graphics", "misc", "lua", "gui", "sound", "replay", "diag"};

// An area binder receives only the Lua host, so the area has to be part of the function itself:
// each N gives a separate function with its own address.
template <int N>
void BindOneArea(kx::lua::CLua& lua)
{
    BindAreaWithFunction(lua, kAreaNames[N]);
}

TEST(FrameworkBinder, RunsTheAreasInOrderAndASecondRunReplacesInsteadOfDuplicating)
{
    using kx::lua::BindArea;
    // Plugged in out of order: the binder's order is its own.
    const kx::lua::AreaBinder binders[] = {&BindOneArea<0>, &BindOneArea<1>, &BindOneArea<2>, &BindOneArea<3>,
                                           &BindOneArea<4>, &BindOneArea<5>, &BindOneArea<6>, &BindOneArea<7>};
    for (int area : {7, 4, 0, 2, 1, 3, 6, 5})
        kx::lua::SetAreaBinder(static_cast<BindArea>(area), binders[area]);
    // Set before BindKX like the areas, but expected last in the log, after all eight of them.
    kx::lua::SetApplicationBinder([](kx::lua::CLua&) { g_bound.push_back("application"); });
    RecordingLua lua;
    kx::lua::BindKX(lua);
    EXPECT_EQ(g_bound, (std::vector<std::string>{"core", "graphics", "misc", "lua", "gui", "sound", "replay", "diag",
                                                 "application"}));
    // The second run appends to g_bound again, which is why the order was compared before it.
    kx::lua::BindKX(lua);
    ASSERT_TRUE(lua.Run("return kx.core.Answer() + kx.gui.Answer()"));
    // 42 from each of the two areas.
    EXPECT_EQ(lua_tointeger(lua.GetLuaState(), -1), 84);
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    // Two runs declared the function twice with the same signature, and one entry remains: the
    // later declaration took the place of the earlier.
    EXPECT_EQ(lua.FindFunctions("kx.gui.Answer")->size(), 1u);
    // The slots outlive the test, and a later BindKX in the same program would run whatever is
    // still plugged in.
    for (int area = 0; area < static_cast<int>(BindArea::Count); ++area)
        kx::lua::SetAreaBinder(static_cast<BindArea>(area), nullptr);
    kx::lua::SetApplicationBinder(nullptr);
}

} // namespace
