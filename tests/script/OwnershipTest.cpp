#include "core/lifetime/RefCountedObj.h"
#include "script/bind/CallLua.h"
#include "tests/support/script/ReportingLua.h"

#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <string>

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
        RegisterNamespace(ns);
        EndDeclaration();
    }
};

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

} // namespace
