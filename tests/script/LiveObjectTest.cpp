// The one liveness rule: engine objects derived from CLiveObject that scripts hold without owning them are
// checked on every use; a freed one, or a newcomer at its address, gets the report and acts as nil.

#include "core/lifetime/LiveObject.h"
#include "script/bind/Bind.h"
#include "tests/support/script/ReportingLua.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace kxbind::i;
using kx::misc::CLiveObject;

struct Plain {
    int pad[3] = {7, 7, 7};
};

// The live base sits behind another base, and the derived class adds a third in front: the value's address,
// the base's and the registry's all differ.
struct Node : Plain, CLiveObject {
    virtual ~Node() = default;
    int Get() const { return value; }
    int value = 1;
};

struct Extra {
    virtual ~Extra() = default;
    double extra = 2.5;
};

struct Leaf : Extra, Node {
    int Twice() const { return value * 2; }
};

// Engine-owned objects in fixed storage, so that a freed object's address comes back for the next one.
alignas(Leaf) unsigned char g_storage[sizeof(Leaf)];
Leaf* g_leaf = nullptr;

Leaf* MakeLeaf(int value)
{
    if (g_leaf)
        g_leaf->~Leaf();
    g_leaf = new (g_storage) Leaf();
    g_leaf->value = value;
    return g_leaf;
}
void FreeLeaf()
{
    if (g_leaf)
        g_leaf->~Leaf();
    g_leaf = nullptr;
}
Node* AsNode(Leaf* leaf) { return leaf; }
int ReadRef(const Node& node) { return node.value; }
// -1 for null: a stale pointer argument is passed as nil.
int ReadPtr(const Node* node) { return node ? node->value : -1; }
bool SameNode(const Node& a, const Node& b) { return &a == &b; }

class LiveObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lua = std::make_unique<kx::test::CReportingLua>();
        lua->BeginDeclaration();
        NamespaceDeclaration* ns = kxbind::CHost::CreateNamespaceDeclaration("");
        ClassDeclaration<Node> node("Node");
        node.Ctor<>().Method("Get", &Node::Get).Member("value", &Node::value).Operator(OpEq, &SameNode);
        ClassDeclaration<Leaf> leaf("Leaf");
        leaf.Base<Node>().Method("Twice", &Leaf::Twice);
        ns->AddClass(node)
            .AddClass(leaf)
            .AddFunction(DeclareFunction("MakeLeaf", &MakeLeaf))
            .AddFunction(DeclareFunction("FreeLeaf", &FreeLeaf))
            .AddFunction(DeclareFunction("AsNode", &AsNode))
            .AddFunction(DeclareFunction("ReadRef", &ReadRef))
            .AddFunction(DeclareFunction("ReadPtr", &ReadPtr));
        lua->RegisterNamespace(ns);
        lua->EndDeclaration();
    }
    void TearDown() override
    {
        lua.reset();
        FreeLeaf();
    }
    // The value of the global after running code (nil as "nil"), with the reports the run gave.
    std::string Run(const std::string& code, const char* global = "r")
    {
        lua->reports.clear();
        EXPECT_TRUE(lua->Run(code)) << code;
        lua_State* L = lua->GetLuaState();
        lua_getglobal(L, global);
        std::string text = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return text;
    }
    std::unique_ptr<kx::test::CReportingLua> lua;
};

const std::string kLeafGone = "Leaf: the engine object behind this value no longer exists.\n";
const std::string kNodeGone = "Node: the engine object behind this value no longer exists.\n";

TEST(LiveObjectRegistry, EveryObjectAndCopyHasItsOwnSerialAndANewcomerAtTheAddressAnother)
{
    alignas(Node) unsigned char storage[sizeof(Node)];
    auto* first = new (storage) Node();
    const kx::misc::LiveSerial serial = CLiveObject::SerialAt(first);
    EXPECT_NE(serial, 0u);
    {
        const Node copy(*first);
        EXPECT_NE(CLiveObject::SerialAt(&copy), 0u);
        EXPECT_NE(CLiveObject::SerialAt(&copy), serial);
    }
    first->~Node();
    EXPECT_EQ(CLiveObject::SerialAt(first), 0u);
    auto* second = new (storage) Node();
    EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_NE(CLiveObject::SerialAt(second), 0u);
    EXPECT_NE(CLiveObject::SerialAt(second), serial);
    second->~Node();
    EXPECT_EQ(CLiveObject::SerialAt(nullptr), 0u);
}

// Objects are made and freed in any order: every one still alive keeps its serial, every freed one reads 0,
// and no serial is ever given twice, also across the table's growth.
TEST(LiveObjectRegistry, ManyObjectsFreedInMixedOrderKeepTheirSerials)
{
    const size_t before = CLiveObject::LiveCount();
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<kx::misc::LiveSerial> serials;
    for (int i = 0; i < 5000; ++i) {
        nodes.push_back(std::make_unique<Node>());
        serials.push_back(CLiveObject::SerialAt(nodes.back().get()));
        ASSERT_GT(serials.back(), i ? serials[size_t(i) - 1] : 0u);
    }
    EXPECT_EQ(CLiveObject::LiveCount(), before + nodes.size());
    std::vector<const void*> freed;
    for (size_t stride : {3u, 5u, 2u})
        for (size_t i = 0; i < nodes.size(); i += stride)
            if (nodes[i]) {
                freed.push_back(nodes[i].get());
                nodes[i].reset();
            }
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]) {
            ASSERT_EQ(CLiveObject::SerialAt(nodes[i].get()), serials[i]) << i;
        }
    }
    // Freed addresses read 0 until a newcomer takes one; a newcomer's serial is above every earlier one.
    for (const void* address : freed) {
        ASSERT_EQ(CLiveObject::SerialAt(static_cast<const Node*>(address)), 0u);
    }
    auto newcomer = std::make_unique<Node>();
    EXPECT_GT(CLiveObject::SerialAt(newcomer.get()), serials.back());
    newcomer.reset();
    nodes.clear();
    EXPECT_EQ(CLiveObject::LiveCount(), before);
}

// The table takes no lock: live objects belong to the main thread, and debug builds stop on a use elsewhere.
struct VirtualLeaf : virtual CLiveObject {};
static_assert(kx::misc::kFoundWithoutReading<Leaf>);
static_assert(!kx::misc::kFoundWithoutReading<VirtualLeaf>, "a virtual live base would be read through the object");

#ifndef NDEBUG
TEST(LiveObjectRegistryDeathTest, AnObjectMadeOffTheMainThreadStops)
{
    const Node mainThreads; // the main thread is the table's owner from here on, also in the child
    EXPECT_DEATH(std::thread([] { const Node elsewhere; }).join(), "main thread");
}
#endif

TEST_F(LiveObjectTest, AFreedObjectsValueReportsOnEveryUseAndActsAsNil)
{
    ASSERT_EQ(Run("leaf = MakeLeaf(5); node = AsNode(leaf); node2 = AsNode(leaf); r = leaf.Twice() + node.Get() + "
                  "leaf.Get()"),
              "20");
    EXPECT_TRUE(lua->reports.empty());
    Run("FreeLeaf()");
    // Method calls (own, inherited, kept method), member reads and writes, operators, arguments and casts.
    const std::pair<const char*, std::string> uses[] = {
        {"r = leaf.Twice()", kLeafGone},
        {"r = leaf.Get()", kLeafGone},
        {"r = node.Get()", kNodeGone},
        {"r = node.value", kNodeGone},
        {"node.value = 3; r = nil", kNodeGone},
        {"r = ReadRef(node)", kNodeGone},
        {"r = ReadRef(leaf)", kLeafGone},
        {"r = __cast(node, 'Leaf')", kNodeGone},
        {"r = __cast_unsafe(node, 'Leaf')", kNodeGone},
        {"r = (node == node2) and 1 or nil", kNodeGone},
    };
    for (const auto& [code, report] : uses) {
        EXPECT_EQ(Run(code), "nil") << code;
        ASSERT_EQ(lua->reports.size(), 1u) << code;
        EXPECT_EQ(lua->reports[0], report) << code;
    }
    // A pointer parameter gets null.
    EXPECT_EQ(Run("r = ReadPtr(leaf)"), "-1");
    EXPECT_EQ(lua->reports, std::vector<std::string>{kLeafGone});
}

TEST_F(LiveObjectTest, ANewcomerAtAFreedObjectsAddressIsNotTakenForIt)
{
    ASSERT_EQ(Run("old = MakeLeaf(5); oldNode = AsNode(old); get = old.Get; r = get()"), "5");
    ASSERT_EQ(Run("new = MakeLeaf(9); r = new.Get() + AsNode(new).Get()"), "18");
    ASSERT_EQ(static_cast<void*>(g_leaf), static_cast<void*>(g_storage));
    EXPECT_EQ(Run("r = old.Get()"), "nil");
    EXPECT_EQ(Run("r = get()"), "nil");
    EXPECT_EQ(lua->reports, std::vector<std::string>{kLeafGone});
    EXPECT_EQ(Run("r = ReadPtr(oldNode)"), "-1");
    EXPECT_EQ(Run("r = ReadPtr(new)"), "9");
    EXPECT_TRUE(lua->reports.empty());
}

// A kept method of a value of the object's own class looks its object up again only after some object has left
// the live table: freeing another object must not hide that its own was freed or replaced since.
TEST_F(LiveObjectTest, AKeptMethodThatFoundItsObjectAliveSeesItFreedOrReplacedLater)
{
    ASSERT_EQ(Run("node = AsNode(MakeLeaf(5)); get = node.Get; r = get() + get()"), "10");
    EXPECT_EQ(Run("local other = Node(); other = nil; collectgarbage('collect'); r = get()"), "5");
    EXPECT_TRUE(lua->reports.empty());
    // Replaced at the same address, then freed outright: both after the last call found the object alive.
    EXPECT_EQ(Run("MakeLeaf(9); r = get()"), "nil");
    EXPECT_EQ(lua->reports, std::vector<std::string>{kNodeGone});
    ASSERT_EQ(Run("node = AsNode(MakeLeaf(6)); get = node.Get; r = get()"), "6");
    EXPECT_EQ(Run("FreeLeaf(); r = get()"), "nil");
    EXPECT_EQ(lua->reports, std::vector<std::string>{kNodeGone});
}

// A script can call a value's __gc itself: the value has no object left, and every use reports instead of
// calling through null.
TEST_F(LiveObjectTest, AValueWhoseCollectorRanByHandReportsOnEveryUse)
{
    ASSERT_EQ(Run("n = Node(); get = n.Get; r = get(); getmetatable(n).__gc(n)"), "1");
    for (const char* code : {"r = get()", "r = n.Get()", "r = n.value", "r = ReadRef(n)"}) {
        EXPECT_EQ(Run(code), "nil") << code;
        EXPECT_EQ(lua->reports, std::vector<std::string>{kNodeGone}) << code;
    }
    EXPECT_EQ(Run("r = ReadPtr(n)"), "-1");
    // The collection that follows frees nothing twice.
    Run("n, get = nil, nil; collectgarbage('collect')");
}

// A value whose methods are read in a loop gets a metatable of its own, whose __index is a table of its methods;
// every rule holds through it as through its class's.
TEST_F(LiveObjectTest, AValueReadInALoopKeepsEveryRuleThroughItsOwnMethods)
{
    ASSERT_EQ(Run("leaf = MakeLeaf(5); node = AsNode(leaf); node2 = AsNode(leaf); local sum = 0 "
                  "for i = 1, 100 do sum = sum + leaf.Twice() + node.Get() end r = sum"),
              "1500");
    EXPECT_EQ(Run("r = type(getmetatable(node).__index) .. type(getmetatable(node2).__index)"), "tablefunction");
    const std::pair<const char*, const char*> reads[] = {
        {"r = node.value", "5"},
        {"node.value = 7; r = node.Get() + leaf.Get()", "14"},
        {"r = (node == node2) and (node2 == node) and 1 or 0", "1"},
        {"r = ReadRef(node) + ReadPtr(leaf)", "14"},
        {"r = tostring(rawequal(getmetatable(leaf).__index.Twice, leaf.Twice))", "true"},
    };
    for (const auto& [code, result] : reads)
        EXPECT_EQ(Run(code), result) << code;
    EXPECT_TRUE(lua->reports.empty());
    EXPECT_EQ(Run("r = node.Nope"), "nil");
    EXPECT_EQ(lua->reports.size(), 1u);
    // The methods table's own __index called by hand with anything else.
    for (const char* code : {"r = getmetatable(getmetatable(node).__index).__index({}, 'Get')",
                             "r = getmetatable(getmetatable(node).__index).__index(node, 'Get', {})"}) {
        EXPECT_EQ(Run(code), "nil") << code;
        EXPECT_EQ(lua->reports, std::vector<std::string>{"MetaOperatorIndex: the indexed value is a nil, not an "
                                                         "engine object.\n"})
            << code;
    }

    Run("FreeLeaf()");
    const std::pair<const char*, std::string> uses[] = {
        {"r = leaf.Twice()", kLeafGone}, {"r = leaf.Get()", kLeafGone},    {"r = node.Get()", kNodeGone},
        {"r = node.value", kNodeGone},   {"r = ReadRef(node)", kNodeGone},
    };
    for (const auto& [code, report] : uses) {
        EXPECT_EQ(Run(code), "nil") << code;
        EXPECT_EQ(lua->reports, std::vector<std::string>{report}) << code;
    }

    // A value Lua owns is still collected, its own metatable's collector freeing its object.
    const size_t before = CLiveObject::LiveCount();
    EXPECT_EQ(Run("n = Node(); local sum = 0 for i = 1, 100 do sum = sum + n.Get() end r = sum"), "100");
    EXPECT_EQ(CLiveObject::LiveCount(), before + 1);
    Run("n = nil; collectgarbage('collect'); collectgarbage('collect')");
    EXPECT_EQ(CLiveObject::LiveCount(), before);
}

TEST_F(LiveObjectTest, ValuesLuaOwnsAreNotCheckedAndOutliveNothing)
{
    EXPECT_EQ(Run("n = Node(); n.value = 4; r = n.Get() + ReadRef(n)"), "8");
    EXPECT_TRUE(lua->reports.empty());
    const size_t before = CLiveObject::LiveCount();
    Run("n = nil; collectgarbage('collect')");
    EXPECT_EQ(CLiveObject::LiveCount(), before - 1);
}

} // namespace
