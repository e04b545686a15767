// Refusals of bound calls as the log writes them: each script line that makes one is named once, in full, with its
// line; the same refusal made again at a line is counted under that line.

#include "bindings/Bindings.h"
#include "core/diag/MessageBox.h"
#include "core/diag/RepeatedReports.h"
#include "script/bind/CallLua.h"
#include "script/lua/FrameworkBinder.h"
#include "script/lua/Lua.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptReportsTest, ARefusalIsWrittenOnceForEachLineThatMakesItAndCountedThere)
{
    kx::diag::Supress(true);
    kx::test::CLogCapture log;
    kx::lua::CLua lua{"", false};
    kx::bindings::InstallAreaBinders();
    kx::lua::BindKX(lua);
    // Each call is an engine call of its own, as a handler's each frame.
    ASSERT_TRUE(lua.RunDescribed("local s = std.string('ab')\n"
                                 "function AtLineTwo() s.at(5) end\n"
                                 "function AtLineThree() s.at(7) end\n",
                                 "refusals"));
    for (int i = 0; i < 5; ++i)
        kxbind::CallLuaFunction<void>(lua, "AtLineTwo");
    kxbind::CallLuaFunction<void>(lua, "AtLineThree");
    kx::diag::FlushRepeatedReports();
    // Each place in full once, on the message channel and on the script channel.
    EXPECT_EQ(log.Count("invalid string position\nCalled from refusals, line 2.\n"), 2) << log.Text();
    EXPECT_EQ(log.Count("invalid string position\nCalled from refusals, line 3.\n"), 2) << log.Text();
    EXPECT_EQ(log.Count("repeated "), 1) << log.Text();
    EXPECT_EQ(log.Count("repeated 4 times in the last "), 1) << log.Text();
    EXPECT_EQ(log.Count(" s: Lua Error: invalid string position (Called from refusals, line 2.)\n"), 1) << log.Text();
    kx::diag::Supress(false);
}

} // namespace
