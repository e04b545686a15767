// Bound calls with the scripts' memory full. Lua raises a full pool with a longjmp; a push inside a bound method
// (a new object, a copy, a text), the engine's push of a call's arguments and the publication of the interface all
// run in C++ frames with destructors, which that jump must never cross (it skipped them: copies leaked, and the
// publication ended the process). Each such call now fails as a whole once its frames have ended.

#include "script/bind/CallLua.h"
#include "script/bind/LuaPool.h"
#include "script/bind/ProtectedLua.h"
#include "script/lua/FrameworkBinder.h"
#include "tests/support/script/ReportingLua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kxbind::CallLuaFunction;
using kxbind::CLuaPool;
using kxbind::ProcessPool;

struct Payload {
    static inline int alive = 0;
    Payload() { ++alive; }
    Payload(const Payload& other) : text(other.text) { ++alive; }
    Payload& operator=(const Payload&) = default;
    ~Payload() { --alive; }
    Payload Copy() const { return *this; }
    // A text no string of the state equals: pushing it allocates.
    const char* Text()
    {
        text = std::string(300, 'p') + std::to_string(++texts);
        return text.c_str();
    }
    std::string text;
    int texts = 0;
};

class MemoryLua : public kx::test::CReportingLua {
public:
    MemoryLua()
    {
        using namespace kxbind::i;
        BeginDeclaration();
        NamespaceDeclaration* ns = CreateNamespaceDeclaration("mem");
        ClassDeclaration<Payload> payload("Payload");
        payload.Ctor<>().Method("Copy", &Payload::Copy).Method("Text", &Payload::Text);
        ns->AddClass(payload);
        RegisterNamespace(ns);
        EndDeclaration();
    }
};

// Takes every byte of the process pool but the room given: blocks of falling sizes until none fits.
class PoolFiller {
public:
    explicit PoolFiller(uint32_t room = 0) : m_room(room ? ProcessPool().Alloc(room) : nullptr)
    {
        for (uint32_t size : {1u << 20, 1u << 16, 1u << 12, 1u << 8, 16u})
            while (void* p = ProcessPool().Alloc(size))
                m_blocks.push_back(p);
        ProcessPool().Free(m_room);
    }
    ~PoolFiller()
    {
        for (void* p : m_blocks)
            ProcessPool().Free(p);
    }
    PoolFiller(const PoolFiller&) = delete;
    PoolFiller& operator=(const PoolFiller&) = delete;

private:
    void* m_room;
    std::vector<void*> m_blocks;
};

// The status of a script function run by name; nothing is left on the stack.
int RunGlobal(kx::lua::CLua& lua, const char* name)
{
    lua_State* L = lua.GetLuaState();
    lua_getglobal(L, name);
    const int status = lua_pcall(L, 0, 0, 0);
    if (status != 0) {
        EXPECT_EQ(status, LUA_ERRMEM) << name << ": " << lua_tostring(L, -1);
        EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
        lua_pop(L, 1);
    }
    return status;
}

lua_Number Taken(kx::lua::CLua& lua)
{
    lua_getglobal(lua.GetLuaState(), "taken");
    const lua_Number taken = lua_tonumber(lua.GetLuaState(), -1);
    lua_pop(lua.GetLuaState(), 1);
    return taken;
}

// Each call below does its C++ work (a new object, a copy of a result, a text) and then pushes: with the pool
// full, the push finds no room. The methods were read before the pool filled, so the push is the first allocation.
TEST(BoundCallMemory, CallsWhosePushFindsThePoolFullFailWithLuasMemoryErrorAndLeakNothing)
{
    kxbind::ForgetOutOfMemoryReports();
    ASSERT_TRUE(ProcessPool().IsCreated() || kxbind::InitPool(kxbind::GetLuaPoolSize()) == 0);
    const int depth = kxbind::CHost::GetHostDepth();
    {
        MemoryLua lua;
        lua_State* L = lua.GetLuaState();
        ASSERT_TRUE(lua.Run("p = mem.Payload() taken = 0 "
                            "MakeFn, CopyFn, TextFn = mem.Payload, p.Copy, p.Text "
                            "function Make() local q = MakeFn() end "
                            "function Copy() local c = CopyFn() end "
                            "function Text() local t = TextFn() end "
                            "function Take(x) taken = taken + 1 end "
                            "Make() Copy() Text() Take(p) collectgarbage()"));
        const int top = lua_gettop(L);
        const char* const kCalls[] = {"Make", "Copy", "Text"};
        // Each call with the pool filled anew: what an earlier failure left for the collector is not room.
        for (int round = 0; round < 3; ++round) {
            for (const char* call : kCalls) {
                const PoolFiller filler;
                EXPECT_EQ(RunGlobal(lua, call), LUA_ERRMEM) << call;
            }
            // The engine's call into Lua, its argument pushed as an owned copy of a Payload.
            const lua_Number before = Taken(lua);
            {
                const PoolFiller filler;
                CallLuaFunction<void>(lua, "Take", Payload{});
            }
            EXPECT_EQ(Taken(lua), before);
            EXPECT_EQ(lua_gettop(L), top);
            EXPECT_EQ(kxbind::CHost::GetHostDepth(), depth);
            EXPECT_EQ(lua.GetTemporariesLevel(), 0u);
        }
        // The engine's call reported its lack of room once, as the engine's calls into Lua do.
        ASSERT_FALSE(lua.reports.empty());
        EXPECT_NE(lua.reports[0].find("not enough memory"), std::string::npos) << lua.reports[0];
        // What the failed calls made went with their values: only p is left.
        lua_gc(L, LUA_GCCOLLECT, 0);
        EXPECT_EQ(Payload::alive, 1);
        for (const char* call : kCalls)
            EXPECT_EQ(RunGlobal(lua, call), 0) << call;
        CallLuaFunction<void>(lua, "Take", Payload{});
        EXPECT_EQ(Taken(lua), 2);
    }
    EXPECT_EQ(Payload::alive, 0);
    EXPECT_EQ(kxbind::CHost::GetHostDepth(), depth);
    // The state's close gave back what the system lent it.
    EXPECT_EQ(ProcessPool().GetLentBytes(), 0u);
    EXPECT_TRUE(ProcessPool().CheckInvariants());
}

int Zero() { return 0; }

// Far more than the room left: every function is a closure and a name in the state.
void BindManyFunctions(kx::lua::CLua& lua)
{
    using namespace kxbind::i;
    lua.BeginDeclaration();
    NamespaceDeclaration* ns = kxbind::CHost::CreateNamespaceDeclaration("many");
    for (int k = 0; k < 3000; ++k)
        ns->AddFunction(DeclareFunction(("Function" + std::to_string(k)).c_str(), &Zero));
    lua.RegisterNamespace(ns);
    lua.EndDeclaration();
}

TEST(BoundCallMemory, APublicationThatFillsThePoolIsReportedAndTheStateKeepsTheWholeInterface)
{
    ASSERT_TRUE(ProcessPool().IsCreated() || kxbind::InitPool(kxbind::GetLuaPoolSize()) == 0);
    const int depth = kxbind::CHost::GetHostDepth();
    kx::lua::SetAreaBinder(kx::lua::BindArea::Misc, &BindManyFunctions);
    {
        kx::test::CReportingLua lua("memory_publication");
        {
            const PoolFiller filler(8192);
            kx::lua::BindKX(lua);
            EXPECT_GT(ProcessPool().GetLentBytes(), 0u);
        }
        ASSERT_EQ(lua.reports.size(), 1u);
        EXPECT_NE(lua.reports[0].find("BindKX"), std::string::npos) << lua.reports[0];
        EXPECT_NE(lua.reports[0].find("lent"), std::string::npos) << lua.reports[0];
        EXPECT_EQ(kxbind::CHost::GetHostDepth(), depth);
        EXPECT_EQ(kxbind::CHost::GetDeclarationHost(), nullptr);
        ASSERT_TRUE(lua.Run("assert(many.Function0() == 0 and many.Function2999() == 0)"));
    }
    kx::lua::SetAreaBinder(kx::lua::BindArea::Misc, nullptr);
    // The state's close gave every loan back.
    EXPECT_EQ(ProcessPool().GetLentBytes(), 0u);
    EXPECT_TRUE(ProcessPool().CheckInvariants());
}

} // namespace
