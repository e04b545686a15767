/*
 * Checks where the application meets Lua: which binders run on a new state, how scripts reach the
 * application object, and which states hear about activation. A call of BindKX runs the installed
 * binder, which ends in the hook of the application existing at that moment, so the order of
 * building applications and binding states decides each result. The binder is shared by the whole
 * process and has to be cleared after each test that installs one. Two further tests cover plain
 * calculations of the game's application: the size of the Lua pool and the debug frame rate.
 */
#include "app/GameWiring.h"
#include "bindings/core/CoreBinder.h"
#include "core/settings/Settings.h"
#include "game/App.h"
#include "platform/VirtualKeys.h"
#include "script/bind/CallLua.h"
#include "script/lua/FrameworkBinder.h"
#include "script/lua/Lua.h"
#include "tests/support/core/ShellFakes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using kx::lua::CLua;

// Notes the states handed to the hook in the order of the calls, so a test can compare both which
// states were bound and when. The pointers are not owned.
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

// Clears the process-wide binder when a test ends, also when an ASSERT leaves it early. Declared
// first in a test, it is destroyed last, after the applications and states.
struct BinderReset {
    ~BinderReset() { kx::lua::SetApplicationBinder(nullptr); }
};

TEST(ApplicationLua, TheFrameworkBinderEndsWithTheApplicationsHook)
{
    BinderReset reset;
    kx::bindings::ConnectApplicationBinder();
    CLua first("application_lua_first", false);
    // No application yet: the binder has nobody to call and must not fail.
    kx::lua::BindKX(first);

    CBindingApplication app;
    CLua second("application_lua_second", false);
    kx::lua::BindKX(second);
    kx::lua::BindKX(first);
    // The first state was bound once before the application existed and left no entry. Binding it
    // again afterwards adds one, so the application is looked up at each call of BindKX.
    EXPECT_EQ(app.bound, (std::vector<CLua*>{&second, &first}));
}

// The executable's wiring: the areas, then the game layer's table and the application's own hook, only while an
// application runs.
TEST(ApplicationLua, TheGameWiringAddsTheGameTableAndTheApplicationsHookAfterTheAreas)
{
    BinderReset reset;
    kx::app::InstallGameBindings();
    CLua alone("application_lua_alone", false);
    kx::lua::BindKX(alone);
    // Without an application the areas are bound all the same; only the game's table is left out.
    EXPECT_TRUE(alone.IsLuaValueDefined("kx.core.CApplication"));
    EXPECT_FALSE(alone.IsLuaValueDefined("game.g_ProfileManager.Instance"));

    CBindingApplication app;
    CLua bound("application_lua_bound", false);
    kx::lua::BindKX(bound);
    EXPECT_TRUE(bound.IsLuaValueDefined("game.g_ProfileManager.Instance"));
    EXPECT_TRUE(bound.IsLuaValueDefined("__QEBindGame"));
    // The state bound before the application existed is not caught up with later, so only the
    // second one is listed.
    EXPECT_EQ(app.bound, std::vector<CLua*>{&bound});
}

// No routine of the game API hands out the application: scripts reach game.CApp's own rows by casting the framework's
// kx.core.g_Application down, which gives the game's application and nothing else.
TEST(ApplicationLua, TheGameApplicationIsReachedThroughTheFrameworksGlobal)
{
    BinderReset reset;
    kx::app::InstallGameBindings();
    // State takes the cast function as an argument, so both casts go through the same checks. A
    // failed cast gives "nil"; a successful one gives the state number, the level name in quotes
    // and the type name, as in "0 '' game.CApp".
    const char* read = R"(
        function State(cast)
          local app = cast(kx.core.g_Application, game.CApp)
          if not app then return "nil" end
          return app.GetState() .. " '" .. app.GetStateLevel().c_str() .. "' " .. __get_type(app)
        end
        function Read() return State(__cast) .. " | " .. State(__cast_unsafe) end)";
    {
        // The enclosing braces end the game's application before the framework's own is built
        // below, so the two never exist together. The Lua state, declared later, is closed first.
        game::CApp app(std::make_unique<game::CRendererAdapter>(), std::make_unique<game::CGameServices>(), nullptr,
                       {"kxgame"});
        CLua lua("application_lua_game", false);
        kx::lua::BindKX(lua);
        ASSERT_TRUE(lua.Run(read));
        EXPECT_EQ(kxbind::CallLuaFunction<std::string>(lua, "Read"), "0 '' game.CApp | 0 '' game.CApp");
    }
    // The framework's own application is no game application: both casts give nil.
    CBindingApplication framework;
    CLua lua("application_lua_framework", false);
    kx::lua::BindKX(lua);
    ASSERT_TRUE(lua.Run(read));
    EXPECT_EQ(kxbind::CallLuaFunction<std::string>(lua, "Read"), "nil | nil");
}

TEST(ApplicationLua, PoolSizeFromTheGameSetting)
{
    // Unsigned 32 bits hold 4095 * MB = 4293918720, but 4096 * MB would be 2^32 and wrap to 0.
    // That is why 4096 falls back to the default of 20 MB, as do zero, negative values and text
    // with a unit.
    constexpr uint32_t MB = 1024 * 1024;
    struct Case {
        const char* attribute;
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
        ASSERT_TRUE(settings.LoadXmlBuffer(xml.data(), xml.size())) << xml;
        EXPECT_EQ(game::CApp::LuaPoolBytes(settings.GetChild("settings", true)), c.bytes) << xml;
    }
}

TEST(ApplicationLua, DebugFrameRateKeysStepByFiveBetweenFiveAndSixty)
{
    using game::CApp;
    struct Case {
        uint32_t rate, key, expected;
    };
    // Page Up is refused at 60 but its result is not cut to 60, so 57 goes to 62. Page Down stops
    // at 5, and another key leaves the rate as it is.
    for (const Case c : {Case{60, kx::core::VkPrior, 60}, Case{55, kx::core::VkPrior, 60},
                         Case{57, kx::core::VkPrior, 62}, Case{60, kx::core::VkNext, 55}, Case{10, kx::core::VkNext, 5},
                         Case{5, kx::core::VkNext, 5}, Case{30, kx::core::VkF1 + 8, 30}})
        EXPECT_EQ(CApp::StepDebugFrameRate(c.rate, c.key), c.expected) << c.rate << " key " << c.key;
}

TEST(ApplicationLua, ActivationIsToldToTheRunningLevelOnly)
{
    {
        game::CApp app(std::make_unique<game::CRendererAdapter>(), std::make_unique<game::CGameServices>(), nullptr,
                       {"kxgame"});
        CLua main("main", false);
        // This handler counts its calls, so a notification sent to the wrong state would show up
        // as a number other than 0 at the end.
        ASSERT_TRUE(main.Run("told = 0 game = { OnActivate = function(active) told = told + 1 end }"));
        // No level is running: nobody is told, and nothing fails.
        app.OnActivate(false);
        CLua level("qe_level", false);
        // The level's handler appends each argument, which checks the number of calls as well as
        // their order.
        ASSERT_TRUE(level.Run("told = {} game = { OnActivate = function(active) told[#told + 1] = active end }"));
        app.OnActivate(false);
        app.OnActivate(true);
        // Two entries, false and then true, join to "2falsetrue". The string stays in a global, so
        // Lua still refers to it while the returned const char* is compared.
        ASSERT_TRUE(level.Run("result = #told .. tostring(told[1]) .. tostring(told[2])"));
        ASSERT_TRUE(level.Run("function Result() return result end"));
        EXPECT_STREQ(kxbind::CallLuaFunction<const char*>(level, "Result"), "2falsetrue");
        ASSERT_TRUE(main.Run("function Told() return told end"));
        EXPECT_EQ(kxbind::CallLuaFunction<int>(main, "Told"), 0);
    }
    // The process's standard streams outlive the application: the game opened neither.
    EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1) << "the application closed the standard output";
    EXPECT_NE(::fcntl(STDERR_FILENO, F_GETFD), -1) << "the application closed the standard error";
}

} // namespace
