/*
 * Tests the binding host directly on a bare Lua state: publishing namespaces, classes and
 * functions, choosing overloads, looking up names, releasing temporaries and handing out arena
 * memory. Most tests follow one path: open a declaration, build a namespace tree, register it,
 * close the declaration, then run a line of Lua through Eval and compare its text. Arena requests
 * succeed only while a declaration is open. Several tests end by checking that the Lua stack is
 * empty, since the host must leave nothing on it.
 */
#include "script/bind/Host.h"
#include "script/bind/Bind.h"
#include "script/bind/SmallString.h"
#include "script/bind/TextArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kxbind::CHost;
using namespace kxbind::i;

struct Widget {
    int Get() const { return 1; }
};
int Instance() { return 5; }
// The two overloads answer differently, the number itself or -1, so the result shows which one was
// chosen.
int Overload(int v) { return v; }
int Overload(const char*) { return -1; }

// A base host on its own state: errors are raised as Lua errors.
struct HostTest : ::testing::Test {
    void SetUp() override { host = std::make_unique<CHost>(); }
    void TearDown() override
    {
        // The state pointer is read while the host still exists. The host is destroyed first, with
        // its state still open, and the fixture then closes the state itself.
        lua_State* L = host->GetLuaState();
        host.reset();
        lua_close(L);
    }
    lua_State* L() { return host->GetLuaState(); }
    // Runs a chunk with this host as the current one and returns its single result as text, or
    // "error: " and the message. A value that has no text form, such as a boolean, comes back as
    // "nil" like nil itself, which is why callers that test a condition turn it into a string in
    // the script.
    std::string Eval(const char* code)
    {
        CHost::PushHost(host.get());
        std::string result;
        if (luaL_loadstring(L(), code) || lua_pcall(L(), 0, 1, 0))
            result = std::string("error: ") + lua_tostring(L(), -1);
        else
            result = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "nil";
        // One value is on the stack on each path, the message or the result, so a single pop
        // balances them all.
        lua_pop(L(), 1);
        CHost::PopHost();
        return result;
    }
    std::unique_ptr<CHost> host;
};

TEST(SmallStringTest, InlineAndHeapTextsCopyAndJoin)
{
    const SmallString shortText("thirteen_char"), longText("fourteen_chars");
    EXPECT_EQ(shortText.View(), "thirteen_char");
    EXPECT_EQ(longText.View(), "fourteen_chars");
    SmallString copy = longText;
    // The text being assigned to is also part of the joined value. The result has 14 + 1 + 13 = 28
    // characters.
    copy = copy + "." + shortText;
    EXPECT_EQ(copy.View(), "fourteen_chars.thirteen_char");
    EXPECT_EQ(copy.size(), 28);
    EXPECT_TRUE(SmallString().empty());
    // A text longer than the limit is cut to it, so the length does not wrap around.
    EXPECT_EQ(SmallString(std::string(70000, 'x')).size(), SmallString::kMaxLength);
}

TEST_F(HostTest, NamespacesPrefixOncePerLevelAndPublishNestedTables)
{
    host->BeginDeclaration();
    NamespaceDeclaration* lua = CHost::CreateNamespaceDeclaration("lua");
    NamespaceDeclaration* kx = CHost::CreateNamespaceDeclaration("kx");
    ClassDeclaration<Widget> widget("CWidget");
    widget.Method("Get", &Widget::Get);
    // The class joins "lua" before "lua" joins "kx", so its full name has to gain the outer prefix
    // afterwards, and only once: kx.lua.CWidget.
    lua->AddClass(widget).AddConstant(DeclareConstant("Level", 2));
    kx->AddNamespace(lua);
    EXPECT_EQ(widget.Get()->GetFullName().View(), "kx.lua.CWidget");
    // A kx table the script already owns must survive registration: keep is still 1 when the
    // expression below reads it.
    ASSERT_EQ(luaL_dostring(L(), "kx = { keep = 1 }"), 0);
    host->RegisterNamespace(kx);
    host->EndDeclaration();
    EXPECT_EQ(
        Eval("return kx.keep .. ' ' .. kx.lua.Level .. ' ' .. kx.lua.CWidget.__KXBIND_LUANAMESPACEDESCRIPTIONTAG"),
        "1 2 kx.lua.CWidget");
    EXPECT_EQ(host->FindGenericClassByName("kx.lua.CWidget"), widget.Get());
    // The same declaration is found by its script name and by its C++ type name.
    EXPECT_EQ(host->FindGenericClassByTypeName(widget.Get()->GetTypeKey().Name()), widget.Get());
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(HostTest, AClassAndANamespaceOfTheSameNameShareOneTable)
{
    host->BeginDeclaration();
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("app");
    ClassDeclaration<Widget> widget("CWidget");
    ns->AddClass(widget);
    // A static accessor declared under the class's path lands in the class table.
    NamespaceDeclaration* statics = CHost::CreateNamespaceDeclaration("CWidget");
    // The namespace carries the class's name, so its function and the class's own fields have to
    // end up in one table. The expression below reads both from there: 5 joined with the class's
    // full name.
    statics->AddFunction(DeclareFunction("Instance", &Instance));
    ns->AddNamespace(statics);
    host->RegisterNamespace(ns);
    host->EndDeclaration();
    EXPECT_EQ(Eval("return app.CWidget.Instance() .. app.CWidget.__KXBIND_LUANAMESPACEDESCRIPTIONTAG"), "5app.CWidget");
}

TEST_F(HostTest, OneFunctionNameGathersItsOverloadsAndASameSignatureReplaces)
{
    host->BeginDeclaration();
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("");
    // A namespace with an empty name publishes into the globals, so scripts call Over without a
    // prefix. The casts pick which C++ overload is declared.
    ns->AddFunction(DeclareFunction("Over", static_cast<int (*)(int)>(&Overload)));
    ns->AddFunction(DeclareFunction("Over", static_cast<int (*)(const char*)>(&Overload)));
    ns->AddFunction(DeclareFunction("Over", static_cast<int (*)(int)>(&Overload)));
    host->RegisterNamespace(ns);
    host->EndDeclaration();
    ASSERT_NE(host->FindFunctions("Over"), nullptr);
    // Three declarations leave two entries, because the third has the signature of the first.
    EXPECT_EQ(host->FindFunctions("Over")->size(), 2u);
    EXPECT_EQ(Eval("return Over(4) .. ' ' .. Over('x')"), "4 -1");
}

int NarrowLength(Text<char> text) { return int(text.CStr().size()); }
int WideLength(Text<char16_t> text) { return int(text.CStr().size()); }
bool Confined(ScriptPath<const char*> path) { return bool(path); }

// The policy parameters: nil never reaches the function as null, a path outside the game's folders arrives
// refused, and scripts see the plain parameter's signature.
TEST_F(HostTest, PolicyParametersReadNilAsEmptyAndConfinePaths)
{
    host->BeginDeclaration();
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("");
    ns->AddFunction(DeclareFunction("Len", &NarrowLength))
        .AddFunction(DeclareFunction("WLen", &WideLength))
        .AddFunction(DeclareFunction("Inside", &Confined));
    host->RegisterNamespace(ns);
    host->EndDeclaration();
    // The wide text is one accented letter, two bytes in UTF-8, followed by a t. It counts as 2
    // UTF-16 units, where a count of bytes would give 3.
    EXPECT_EQ(Eval("return Len(nil) .. ' ' .. Len('abc') .. ' ' .. WLen(nil) .. ' ' .. WLen('\xC3\xA9t')"), "0 3 0 2");
    // A path that climbs out of a folder and back is judged by where it ends, so the second case
    // is accepted. Nil and the empty text are refused just as the outside paths are.
    const struct {
        const char* call;
        const char* result;
    } paths[] = {
        {"return Inside('inside.txt') and 'true' or 'false'", "true"},
        {"return Inside('sub/../inside.txt') and 'true' or 'false'", "true"},
        {"return Inside(nil) and 'true' or 'false'", "false"},
        {"return Inside('') and 'true' or 'false'", "false"},
        {"return Inside('/etc/hostname') and 'true' or 'false'", "false"},
        {"return Inside('../../../../../../../../etc/hostname') and 'true' or 'false'", "false"},
    };
    for (const auto& c : paths)
        EXPECT_EQ(Eval(c.call), c.result) << c.call;
    // Two arguments fit no candidate, and the report lists the parameter as const char*, with no
    // trace of the policy type.
    EXPECT_EQ(Eval("return Len(1, 2)"), "error: Can't match function to call Len, candidates are:\nLen(const char*)\n"
                                        "Parameters are:\n* number\n* number\nCaused by: no one can be used.\n"
                                        "Called from [string \"return Len(1, 2)\"]:1.\n");
}

TEST_F(HostTest, BaseHostRaisesReportsAsLuaErrors)
{
    host->BeginDeclaration();
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration("");
    ns->AddFunction(DeclareFunction("Over", static_cast<int (*)(int)>(&Overload)));
    host->RegisterNamespace(ns);
    host->EndDeclaration();
    // No overload takes two arguments. This host raises the report as a Lua error, so it comes
    // back through the failed pcall in Eval.
    EXPECT_EQ(Eval("return Over(true, 1)"),
              "error: Can't match function to call Over, candidates are:\nOver(int)\nParameters are:\n* boolean\n* "
              "number\nCaused by: no one can be used.\nCalled from [string \"return Over(true, 1)\"]:1.\n");
    // Every report says where the script made the call, a free function's as a method's.
    EXPECT_EQ(Eval("return __cast(1)"),
              "error: LuaCast: missings parameters\nCalled from [string \"return __cast(1)\"]:1.\n");
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(HostTest, IsLuaValueDefinedWalksTablesOnly)
{
    ASSERT_EQ(luaL_dostring(L(), "a = { b = 5, t = { c = false } }"), 0);
    // A foreign userdata with an index table, like a file handle of the io library.
    lua_getglobal(L(), "a");
    // Builds a.u, a userdata whose metatable has an __index table holding write = true. From the
    // bottom, the stack holds a, the userdata, the metatable and the index table, and each
    // setfield or setmetatable below takes off the top one.
    lua_newuserdata(L(), 8);
    lua_newtable(L());
    lua_newtable(L());
    lua_pushboolean(L(), 1);
    lua_setfield(L(), -2, "write");
    lua_setfield(L(), -2, "__index");
    lua_setmetatable(L(), -2);
    lua_setfield(L(), -2, "u");
    lua_pop(L(), 1);
    // Defined means not nil: a.t.c holds false and still counts. The step after a.b fails because
    // a number has no fields, while a.u.write is found through the userdata's __index. An empty
    // path names nothing.
    const struct {
        const char* path;
        bool defined;
    } cases[] = {{"a", true},      {"a.b", true},       {"a.b.c", false},  {"a.t.c", true},
                 {"a.t.d", false}, {"a.u.write", true}, {"nope.x", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(host->IsLuaValueDefined(c.path), c.defined) << c.path;
        EXPECT_EQ(lua_gettop(L()), 0) << c.path;
    }
    EXPECT_TRUE(host->IsLuaValueDefined(std::string("a.t")));
}

TEST_F(HostTest, TemporariesAreReleasedNewestFirstDownToTheLevel)
{
    // Static because the destructor of a local class cannot use an automatic variable of the
    // function around it. It keeps its contents if the test runs again, hence the clear below.
    static std::vector<int> order;
    struct Temp {
        int id;
        ~Temp() { order.push_back(id); }
    };
    order.clear();
    host->AddTemporary(new Temp{1});
    {
        // Remembers the level on entry, here 1, and releases down to it when the block ends: 3
        // goes, then 2, while the first temporary stays until it is released by hand.
        TemporariesScope scope(*host);
        host->AddTemporary(new Temp{2});
        host->AddTemporary(new Temp{3});
    }
    EXPECT_EQ(order, (std::vector<int>{3, 2}));
    EXPECT_EQ(host->GetTemporariesLevel(), 1u);
    host->ReleaseTemporaries(0);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST_F(HostTest, ArenaIsAlignedAndRefusesOversizedRequests)
{
    EXPECT_EQ(CHost::AllocateInHostArena(16), nullptr); // outside a declaration
    host->BeginDeclaration();
    // One byte over the capacity is refused even inside a declaration, while a request of exactly
    // the capacity is granted further down.
    EXPECT_EQ(CHost::AllocateInHostArena(CHost::kArenaCapacity + 1), nullptr);
    // Sizes such as 1, 3 and 7 would leave the next block misaligned if the arena did not round
    // up.
    for (uint32_t size : {1u, 3u, 24u, 100u, 7u}) {
        void* p = CHost::AllocateInHostArena(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
    }
    // Requests that do not fit the first chunk open more chunks.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(CHost::AllocateInHostArena(CHost::kArenaCapacity), nullptr);
    host->EndDeclaration();
    EXPECT_EQ(CHost::GetDeclarationHost(), nullptr);
}

TEST_F(HostTest, OverlongPathComponentIsRefused)
{
    host->BeginDeclaration();
    NamespaceDeclaration* ns = CHost::CreateNamespaceDeclaration(std::string(300, 'n').c_str());
    ns->AddConstant(DeclareConstant("C", 1));
    // Registration is called straight from C++ here, so the failure arrives as an exception and
    // not as a script error. The declaration stays open after the throw and still has to be ended,
    // and the stack must be as empty as before.
    EXPECT_THROW(host->RegisterNamespace(ns), LuaError);
    host->EndDeclaration();
    EXPECT_EQ(lua_gettop(L()), 0);
}

} // namespace
