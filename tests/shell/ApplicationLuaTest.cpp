/*
 * Checks two links between the application and its Lua states: that binding a state ends in the
 * application's hook, and how a settings attribute becomes the pool size in bytes. The first test
 * connects the binder, then binds states before and after an application exists and compares the
 * recorded order. The second feeds small XML documents through the settings loader into the size
 * function.
 */
#include "ShellFakes.h"

#include "app/GameApplication.h"
#include "bindings/core/CoreBinder.h"
#include "core/Settings.h"
#include "script/FrameworkBinder.h"
#include "script/Lua.h"

#include <gtest/gtest.h>

namespace {

using kx::lua::CLua;

class CBindingApplication : public kx::core::CApplication {
public:
    CBindingApplication()
        : CApplication(std::make_unique<kx::test::CRecordingRenderer>(),
                       std::make_unique<kx::test::CRecordingServices>())
    {
    }
    void OnBindLua(CLua& lua) override { bound.push_back(&lua); }
    std::vector<CLua*> bound;
};

// The binder set by the test is global state, so it is cleared on scope exit, even when the test
// leaves early.
struct BinderReset {
    ~BinderReset() { kx::lua::SetApplicationBinder(nullptr); }
};

TEST(ApplicationLua, TheFrameworkBinderEndsWithTheApplicationsHook)
{
    // Declared first and so destroyed last, after the application and both states are gone.
    BinderReset reset;
    kx::bindings::ConnectApplicationBinder();
    CLua first("application_lua_first", false);
    // No application yet: the binder has nobody to call and must not fail.
    kx::lua::BindKX(first);

    CBindingApplication app;
    CLua second("application_lua_second", false);
    kx::lua::BindKX(second);
    kx::lua::BindKX(first);
    // The order is that of the binds, not of construction. The bind of first made before app
    // existed left no entry, so first appears once.
    EXPECT_EQ(app.bound, (std::vector<CLua*>{&second, &first}));
}

TEST(ApplicationLua, PoolSizeFromTheGameSetting)
{
    constexpr uint32_t MB = 1024 * 1024;
    struct Case {
        const char* attribute;
        // An unsigned 32-bit count: 4095 MB is 4293918720 and fits, while 4096 MB is exactly 2^32
        // and would wrap to 0, hence the fallback to 20 MB.
        uint32_t bytes;
    } cases[] = {
        {R"(debug="1")", 20 * MB},                                              // absent
        {R"(lua_memory="64")", 64 * MB},   {R"(lua_memory="4095")", 4095 * MB}, // the largest that fits 32 bits
        {R"(lua_memory="4096")", 20 * MB}, {R"(lua_memory="0")", 20 * MB},
        {R"(lua_memory="-3")", 20 * MB},   {R"(lua_memory="12MB")", 20 * MB}, // not a whole number
    };
    for (const Case& c : cases) {
        const std::string xml =
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<game><settings ") + c.attribute + "/></game>";
        kx::core::CSettings settings;
        // A document that does not load ends the test, since the size read from it would mean
        // nothing; a wrong size lets the other cases run.
        ASSERT_TRUE(settings.LoadXmlBuffer(xml.data(), xml.size())) << xml;
        EXPECT_EQ(kx::app::CGameApplication::LuaPoolBytes(settings.GetChild("settings", true)), c.bytes) << xml;
    }
}

} // namespace
