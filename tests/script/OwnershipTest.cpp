#include "core/lifetime/RefCountedObj.h"
#include "script/bind/CallLua.h"
#include "script/bind/ProtectedLua.h"
#include "script/bind/Trampoline.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/script/ReportingLua.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kxbind::CallLuaFunction;

// Declared to no host: a call into Lua cannot give it to the script.
struct Unbound {
    int value = 1;
};

struct Counted : kx::misc::CRefCountedObj {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    int Id() const { return 4; }
};
boost::intrusive_ptr<Counted> g_kept;
// Takes a count for the length of the call only, as engine code that keeps a counted local does.
int TouchCounted(Counted* c)
{
    const boost::intrusive_ptr<Counted> keep(c);
    return c ? c->Id() : 0;
}
void KeepCounted(Counted* c) { g_kept = c; }
void DropCounted() { g_kept.reset(); }

// A script's object whose method calls back into the script (as a widget calls its handler) and then goes on with
// its own fields: one the value owns, and a counted one the value holds a count of.
template <class Base>
struct CallerOf : Base {
    static inline int alive = 0;
    int value = 6;
    CallerOf() { ++alive; }
    ~CallerOf() { --alive; }
    int CallBack(const char* name)
    {
        CallLuaFunction<void>(*kxbind::CHost::GetCurrentHost(), name);
        return value;
    }
};
struct Uncounted {};
using Caller = CallerOf<Uncounted>;
using CountedCaller = CallerOf<kx::misc::CRefCountedObj>;
int CallersAlive() { return Caller::alive + CountedCaller::alive; }
int CloseAStateThatHoldsACaller();

class OwnershipLua : public kx::test::CReportingLua {
public:
    OwnershipLua()
    {
        using namespace kxbind::i;
        BeginDeclaration();
        NamespaceDeclaration* ns = CreateNamespaceDeclaration("own");
        ClassDeclaration<Counted> counted("Counted");
        counted.Ctor<>().Method("Id", &Counted::Id);
        ns->AddClass(counted);
        ns->AddFunction(DeclareFunction("Touch", &TouchCounted));
        ns->AddFunction(DeclareFunction("Keep", &KeepCounted));
        ns->AddFunction(DeclareFunction("Drop", &DropCounted));
        ClassDeclaration<Caller> caller("Caller");
        caller.Ctor<>().Method("CallBack", &Caller::CallBack);
        ns->AddClass(caller);
        ClassDeclaration<CountedCaller> countedCaller("CountedCaller");
        countedCaller.Ctor<>().Method("CallBack", &CountedCaller::CallBack);
        ns->AddClass(countedCaller);
        ns->AddFunction(DeclareFunction("CallersAlive", &CallersAlive));
        ns->AddFunction(DeclareFunction("CloseAStateThatHoldsACaller", &CloseAStateThatHoldsACaller));
        RegisterNamespace(ns);
        EndDeclaration();
    }
};

int Global(kxbind::CHost& host, const char* name)
{
    lua_State* L = host.GetLuaState();
    lua_getglobal(L, name);
    const int value = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return value;
}

// A state that closes inside a bound call of another: what its values owned goes with it.
int CloseAStateThatHoldsACaller()
{
    const int before = CallersAlive();
    {
        OwnershipLua inner;
        inner.Run("kept = own.Caller()");
    }
    return CallersAlive() - before;
}

TEST(Ownership, AnArgumentOfAClassTheStateDoesNotKnowIsNilInItsPlace)
{
    OwnershipLua lua;
    ASSERT_TRUE(lua.Run("function seen(...) local a, b, c = ... "
                        "  return select('#', ...) .. ':' .. tostring(a) .. ':' .. tostring(b) .. ':' .. tostring(c) "
                        "end"));
    const std::string got = CallLuaFunction<const char*>(lua, "seen", Unbound{}, 5, true);
    EXPECT_EQ(got, "3:nil:5:true");
    const Unbound pointed;
    EXPECT_EQ(std::string(CallLuaFunction<const char*>(lua, "seen", 7, &pointed, false)), "3:7:nil:false");
    ASSERT_EQ(lua.reports.size(), 2u);
    EXPECT_NE(lua.reports[0].find("can't find GenericClass"), std::string::npos) << lua.reports[0];
}

TEST(Ownership, ACountedObjectAScriptMadeLivesThroughEngineCountsUntilItsValueIsCollected)
{
    const int before = Counted::alive;
    {
        OwnershipLua lua;
        ASSERT_TRUE(lua.Run("c = own.Counted() assert(own.Touch(c) == 4) assert(c.Id() == 4) "
                            "own.Keep(c) own.Keep(nil) assert(c.Id() == 4)"));
        EXPECT_EQ(Counted::alive, before + 1);
        // The engine's count outlives the script's value: the object goes with the last of the two.
        ASSERT_TRUE(lua.Run("own.Keep(c) c = nil collectgarbage() collectgarbage()"));
        EXPECT_EQ(Counted::alive, before + 1);
        DropCounted();
        EXPECT_EQ(Counted::alive, before);
        ASSERT_TRUE(lua.Run("d = own.Counted()"));
        EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    }
    EXPECT_EQ(Counted::alive, before); // the state's close gives the script's count back
}

// A script that lets go of an object by hand (its finaliser called from the metatable, its own or one put there)
// while a bound call runs on the object: the value reports from then on, and the object goes once the outermost
// bound call returns, never under the call that still uses it.
TEST(Ownership, AFinaliserCalledByHandUnderItsObjectsCallLeavesTheObjectToTheCallsEnd)
{
    struct Row {
        const char* made;
        const char* letGo;
        std::vector<std::string> reports;
    };
    const Row rows[] = {
        {"own.Caller()", "getmetatable(c).__gc(c)", {}},
        {"own.CountedCaller()", "getmetatable(c).__gc(c)", {}},
        {"own.CountedCaller()", "rawget(getmetatable(c), '__gc')(c) collectgarbage()", {}},
        // Another class's finaliser in the value's own metatable finalises the value as its own class.
        {"own.Caller()",
         "for _ = 1, 40 do local _ = c.CallBack end "
         "getmetatable(c).__gc = getmetatable(own.Counted()).__gc getmetatable(c).__gc(c)",
         {"own.Counted.__gc: the value is a own.Caller: finalised as one"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.made) + ": " + row.letGo);
        OwnershipLua lua;
        const int before = CallersAlive();
        ASSERT_TRUE(lua.Run(std::string("c = ") + row.made +
                            " d = own.Caller() "
                            "function letGo() " +
                            row.letGo +
                            " during = own.CallersAlive() end "
                            "function inner() innerResult = d.CallBack('letGo') afterInner = own.CallersAlive() end "
                            "result = c.CallBack('inner') after = own.CallersAlive()"));
        EXPECT_EQ(Global(lua, "result"), 6);
        EXPECT_EQ(Global(lua, "innerResult"), 6);
        // Alive through the inner call that let it go and the outer call that runs on it, gone when that returns.
        EXPECT_EQ(Global(lua, "during"), before + 2);
        EXPECT_EQ(Global(lua, "afterInner"), before + 2);
        EXPECT_EQ(Global(lua, "after"), before + 1);
        EXPECT_EQ(lua.reports, row.reports);
        lua.reports.clear();
        lua.Run("r = c.CallBack('letGo')");
        ASSERT_EQ(lua.reports.size(), 1u);
        EXPECT_NE(lua.reports[0].find("no longer exists"), std::string::npos) << lua.reports[0];
    }
}

TEST(Ownership, AStateClosedInsideABoundCallTakesWhatItsValuesOwnedWithIt)
{
    OwnershipLua lua;
    ASSERT_TRUE(lua.Run("left = own.CloseAStateThatHoldsACaller()"));
    EXPECT_EQ(Global(lua, "left"), 0);
}

// A body that breaks the trampoline's rule: its Lua error jumps over the scope that counts it.
int RaisePastTheTrampoline(lua_State* L) { return luaL_error(L, "raised past the trampoline"); }

int PushRaiser(lua_State* L)
{
    lua_pushcfunction(L, &kxbind::i::Trampoline<&RaisePastTheTrampoline>);
    lua_setglobal(L, "raise_past");
    return 0;
}

TEST(Ownership, ABodyThatRaisedPastItsCountHoldsNoDeleteAfterTheEngineCallThatCaughtIt)
{
    kx::test::CLogCapture log;
    OwnershipLua lua;
    ASSERT_EQ(kxbind::RunProtected(lua.GetLuaState(), &PushRaiser, nullptr), 0);
    const int before = CallersAlive();
    // Caught by the script: objects let go of in the same chunk wait for the chunk's end, then go.
    ASSERT_TRUE(lua.Run("assert(not pcall(raise_past)) local c = own.Caller() c = nil collectgarbage() "
                        "during = own.CallersAlive()"));
    EXPECT_EQ(Global(lua, "during"), before + 1);
    EXPECT_EQ(CallersAlive(), before);
    // Caught by the engine's own call: the next chunk's values go at once.
    EXPECT_FALSE(lua.Run("raise_past()"));
    ASSERT_TRUE(lua.Run("local c = own.Caller() c = nil collectgarbage() during = own.CallersAlive()"));
    EXPECT_EQ(Global(lua, "during"), before);
    EXPECT_EQ(kxbind::i::g_boundCalls.depth, 0);
    EXPECT_EQ(log.Count("bound call(s) still counted after the engine's call into the scripts"), 2);
}

} // namespace
