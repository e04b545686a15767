// Scripts that run too long: stopped at their line whatever road the engine called them by, their own pcall,
// xpcall and coroutines do not keep them going, the engine's own waits are not charged, and a stop request ends a
// running call and refuses new ones. Each loop here would hang the test without the limit.

#include "core/diag/MessageBox.h"
#include "core/settings/SettingsGroup.h"
#include "core/time/ScriptTimeLimit.h"
#include "core/time/ThreadWaits.h"
#include "script/bind/CallLua.h"
#include "script/bind/EntryPointCall.h"
#include "script/bind/Trampoline.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/script/ReportingLua.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using kx::core::CScriptTimeLimit;

constexpr int64_t kLimit = 200;
constexpr const char* kStopped = "script ran longer than 0.2 s: stopped at ";

// The limit's own clock: a loaded machine stretches processor time, and a finer clock runs up to a tick ahead of
// the one the limit reads, so that a spin measured on it could end short of what the limit counts.
int Seconds(lua_State* L)
{
    lua_pushnumber(L, double(CScriptTimeLimit::NowMilliseconds()) / 1000.0);
    return 1;
}

class TimeLimitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CScriptTimeLimit::SetLimitMilliseconds(kLimit);
        lua_register(lua.GetLuaState(), "Seconds", &Seconds);
        ASSERT_TRUE(lua.Run("function Spin(seconds) local t = Seconds() while Seconds() - t < seconds do end end"));
    }
    void TearDown() override
    {
        CScriptTimeLimit::ResetForNextGame();
        CScriptTimeLimit::SetLimitMilliseconds(CScriptTimeLimit::kDefaultMilliseconds);
        kx::diag::SetMessageBoxHook(nullptr);
        kx::diag::Supress(true);
    }
    std::string Reports() const
    {
        std::string all;
        for (const std::string& report : lua.reports)
            all += report + "\n";
        return all;
    }

    kx::test::CLogCapture log;
    kx::test::CReportingLua lua;
};

TEST_F(TimeLimitTest, EndlessLoopsAreStoppedAtTheirLine)
{
    struct Case {
        const char* code;
        const char* where; // the end of the report
    };
    const Case cases[] = {
        {"local n = 0\nwhile true do n = n + 1 end", "\"]:2"},
        {"while true do\n  Spin(1)\nend", "\"]:1"}, // stopped inside Spin, defined by the fixture's first chunk
        {"while true do\n  pcall(function() while true do end end)\nend", ":2"},
        {"while true do\n  pcall(error)\nend", ":2"},
        {"xpcall(function() while true do end end,\n  function() while true do end end)", ":"},
        {"local co = coroutine.wrap(function()\n  while true do end\nend)\nco()", "\"]:2"},
        {"local co = coroutine.create(function() while true do end end)\nwhile true do coroutine.resume(co) end", ":2"},
        {"local t = setmetatable({}, {__index = function() while true do end end})\nlocal x = t.y", "\"]:1"},
        {"for i = 1, 3 do\n  local ok = pcall(Spin, 10)\nend\n", ":"},
    };
    for (const Case& c : cases) {
        lua.reports.clear();
        EXPECT_FALSE(lua.Run(c.code)) << c.code;
        ASSERT_EQ(lua.reports.size(), 1u) << c.code << "\n" << Reports();
        const std::string& report = lua.reports[0];
        EXPECT_NE(report.find(kStopped), std::string::npos) << c.code << "\n" << report;
        EXPECT_NE(report.find(c.where, report.find(kStopped)), std::string::npos) << c.code << "\n" << report;
        EXPECT_TRUE(lua.Run("after = 1")) << "the host goes on after " << c.code;
    }
}

// Widget handlers, the thread manager and level entry points are all called by name.
TEST_F(TimeLimitTest, HandlersCalledByNameAreStoppedAndTheNextCallRuns)
{
    ASSERT_TRUE(lua.Run("window = {}\n"
                        "function window.DoUpdate(w)\n"
                        "  while true do end\n"
                        "end\n"
                        "function window.Size() return 3 end"));
    EXPECT_FALSE(kxbind::CallLuaFunction<bool>(lua, "window.DoUpdate", 1));
    ASSERT_EQ(lua.reports.size(), 1u) << Reports();
    EXPECT_NE(lua.reports[0].find(std::string(kStopped) + "[string \"window = {}...\"]:3"), std::string::npos)
        << Reports();
    EXPECT_EQ(kxbind::CallLuaFunction<int>(lua, "window.Size"), 3);
}

int CallInner(lua_State* L)
{
    auto& lua = static_cast<kx::test::CReportingLua&>(kxbind::CHost::ForState(L));
    kxbind::CallLuaFunction<void>(lua, "Inner");
    return 0;
}

// The calls a script makes into the engine, and through it back into scripts, share the outer call's time.
TEST_F(TimeLimitTest, NestedCallsShareTheOuterCallsTime)
{
    lua_register(lua.GetLuaState(), "CallInner", &CallInner);
    // The limit is read every few thousand instructions and the spins end on the clock: a spin that a loaded machine
    // held off its processor past the limit ends before the next reading. The parts stand far from the limit on both
    // sides: each alone 0.4 s and 0.1 s short of it, the two together 0.5 s past it.
    CScriptTimeLimit::SetLimitMilliseconds(1000);
    ASSERT_TRUE(lua.Run("function Inner()\n  local t = Seconds() while Seconds() - t < 0.9 do end\nend"));
    // Each part alone is within the limit; the inner call is stopped because it goes on the outer call's time.
    lua.Run("Spin(0.6) CallInner()");
    ASSERT_GE(lua.reports.size(), 1u);
    EXPECT_NE(lua.reports[0].find("script ran longer than 1 s: stopped at [string \"function Inner()...\"]:2"),
              std::string::npos)
        << Reports();
}

constexpr int64_t kSlowCall = 20;
int g_slowCalls = 0;

// A bound call that spends its time in C++ (a save, a level load): kSlowCall on the limit's clock, whatever the load.
int SlowCall(lua_State*)
{
    ++g_slowCalls;
    const int64_t start = CScriptTimeLimit::NowMilliseconds();
    while (CScriptTimeLimit::NowMilliseconds() - start < kSlowCall)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

// A loop of a few instructions around a slow bound call gives the count hook few looks: it is stopped at the first
// instruction after the call that passed the limit, so its calls end within one call's time of the limit, counted on
// the limit's own clock (each call takes kSlowCall of it); a hundred of them ran through before.
TEST_F(TimeLimitTest, ALoopOfSlowBoundCallsStopsWithinOneCallOfTheLimit)
{
    lua_register(lua.GetLuaState(), "SlowCall", &kxbind::i::Trampoline<&SlowCall>);
    g_slowCalls = 0;
    const int64_t start = CScriptTimeLimit::NowMilliseconds();
    EXPECT_FALSE(lua.Run("for i = 1, 100 do\n  SlowCall()\nend"));
    EXPECT_LE(g_slowCalls, kLimit / kSlowCall + 1);
    // Not stopped before the limit: a loaded machine may run fewer calls in it, never stop it sooner.
    EXPECT_GE(g_slowCalls, 1);
    EXPECT_GE(CScriptTimeLimit::NowMilliseconds() - start, kLimit);
    ASSERT_EQ(lua.reports.size(), 1u) << Reports();
    EXPECT_NE(lua.reports[0].find(std::string(kStopped) + "[string \"for i = 1, 100 do...\"]:"), std::string::npos)
        << Reports();
}

constexpr int64_t kBoxLimit = 1000;

// The player reads the box for half as long again as the whole limit, on the limit's clock.
bool SlowBox(const char*, const char*)
{
    const int64_t opened = CScriptTimeLimit::NowMilliseconds();
    while (CScriptTimeLimit::NowMilliseconds() - opened <= 3 * kBoxLimit / 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

int ShowBox(lua_State*)
{
    kx::diag::ShowA("Box", "the player reads this");
    return 0;
}

// The player reading a box is not the script's time: the call goes on after it with its own time left. Besides the
// box the call runs a loop long enough for the limit to be read during it, and short enough that no loaded machine
// stretches it to the limit; charged, the box alone would be past it.
TEST_F(TimeLimitTest, TimeInABoxIsNotCharged)
{
    CScriptTimeLimit::SetLimitMilliseconds(kBoxLimit);
    kx::diag::Supress(false);
    kx::diag::SetMessageBoxHook(&SlowBox);
    lua_register(lua.GetLuaState(), "ShowBox", &ShowBox);
    EXPECT_TRUE(lua.Run("ShowBox() for i = 1, 100000 do end")) << Reports();
}

TEST_F(TimeLimitTest, ALimitOfZeroIsOff)
{
    CScriptTimeLimit::SetLimitMilliseconds(0);
    EXPECT_TRUE(lua.Run("Spin(0.3)")) << Reports();
}

std::atomic<bool> g_looping{false};

int Looping(lua_State*)
{
    g_looping = true;
    return 0;
}

TEST_F(TimeLimitTest, AStopRequestEndsTheRunningCallAndRefusesNewOnesWithoutABox)
{
    CScriptTimeLimit::SetLimitMilliseconds(0); // only the request ends the loop
    ASSERT_TRUE(lua.Run("function Handler() return 1 end"));
    lua_register(lua.GetLuaState(), "Looping", &Looping);
    g_looping = false;
    // The request comes once the loop runs, however late a loaded machine starts it.
    std::thread signal([] {
        while (!g_looping)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CScriptTimeLimit::RequestStop();
    });
    const bool ran = lua.Run("Looping() while true do\n  pcall(function() while true do end end)\nend");
    g_looping = true; // a chunk that never ran fails below rather than holding the thread
    signal.join();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(lua.Run("ran = 1"));
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(kxbind::CallLuaFunction<int>(lua, "Handler"), 0);
    EXPECT_TRUE(lua.reports.empty()) << Reports(); // logged only: a box would hold the closing game
    // Every close refuses the calls of the frame under way: no warning, and what a script lost is said at the
    // information level, each call once.
    EXPECT_TRUE(log.Contains("script stopped: the game is closing (at [string \"Looping() while true do...\"]:2)"))
        << log.Text();
    EXPECT_EQ(log.Count("[lua][1]: a chunk not run: the game is closing\n"), 1) << log.Text();
    EXPECT_EQ(log.Count("[lua][1]: Handler: not run: the game is closing\n"), 1) << log.Text();
    EXPECT_FALSE(log.Contains("][2]: ")) << log.Text();
    CScriptTimeLimit::ResetForNextGame();
    EXPECT_EQ(kxbind::CallLuaFunction<int>(lua, "Handler"), 1);
}

// An entry point that loops at every call would hold the game at one frame per limit: each time-out is counted, and
// after a few in a row it is no longer called on that state, said once; the others, and a new state, go on.
TEST_F(TimeLimitTest, AnEntryPointThatTimesOutAgainAndAgainIsNoLongerCalled)
{
    ASSERT_TRUE(lua.Run("calls = 0\n"
                        "function Frame()\n"
                        "  calls = calls + 1\n"
                        "  if calls ~= 3 then while true do end end\n"
                        "end\n"
                        "function Other() return calls end"));
    const auto calls = [&] { return kxbind::CallLuaFunction<int>(lua, "Other"); };
    // A call that ends in time between two time-outs starts the count again.
    const int frames = 2 + 1 + kxbind::kTimeOutsInARow + 2;
    for (int frame = 0; frame < frames; ++frame)
        kxbind::CallLuaFunction<void>(lua, "Frame");
    EXPECT_EQ(calls(), 2 + 1 + kxbind::kTimeOutsInARow) << "the calls after the last time-out are not made";
    EXPECT_EQ(log.Count("Frame ran past the time limit of 0.2 s (stopped at [string \"calls = 0...\"]:4): "),
              2 + kxbind::kTimeOutsInARow);
    EXPECT_TRUE(log.Contains("2 time-outs in a row, 2 in this run")) << log.Text();
    EXPECT_TRUE(log.Contains("1 time-out in a row, 3 in this run")) << log.Text();
    EXPECT_TRUE(log.Contains("3 time-outs in a row, 5 in this run")) << log.Text();
    EXPECT_EQ(log.Count("Frame is no longer called: it ran past the time limit 3 times in a row (stopped at "
                        "[string \"calls = 0...\"]:4)"),
              1);
    EXPECT_EQ(log.Count("ran past the time limit"), 2 + kxbind::kTimeOutsInARow + 1) << log.Text();

    // The same name in a new state is another entry point.
    kx::test::CReportingLua next;
    ASSERT_TRUE(next.Run("function Frame() done = true end"));
    kxbind::CallLuaFunction<void>(next, "Frame");
    lua_getglobal(next.GetLuaState(), "done");
    EXPECT_TRUE(lua_toboolean(next.GetLuaState(), -1));
}

// After a stop request the close's calls run again, each under a short limit of its own: the close must end long
// before the process is ended anyway, whatever the game's limit. A close under the game's limit would run 30 s (or
// for ever, without one): the call must end in less than half of that, however slow the machine.
TEST_F(TimeLimitTest, TheCloseRunsUnderItsOwnShortLimit)
{
    ASSERT_TRUE(lua.Run("function OnClose() while true do end end"));
    constexpr int64_t kGameLimit = 30000;
    for (int64_t limit : {int64_t(0), kGameLimit}) {
        CScriptTimeLimit::SetLimitMilliseconds(limit);
        CScriptTimeLimit::RequestStop();
        CScriptTimeLimit::BeginClose();
        const int64_t start = CScriptTimeLimit::NowMilliseconds();
        kxbind::CallLuaFunction<void>(lua, "OnClose");
        const int64_t took = CScriptTimeLimit::NowMilliseconds() - start;
        EXPECT_GT(took, CScriptTimeLimit::kCloseMilliseconds) << limit;
        EXPECT_LT(took, kGameLimit / 2) << limit;
        ASSERT_FALSE(lua.reports.empty());
        EXPECT_NE(lua.reports.back().find("script ran longer than 1 s: stopped at "), std::string::npos) << limit;
        CScriptTimeLimit::ResetForNextGame();
    }
    // A game's limit shorter than the close's stays.
    CScriptTimeLimit::SetLimitMilliseconds(kLimit);
    CScriptTimeLimit::BeginClose();
    EXPECT_EQ(CScriptTimeLimit::GetLimitMilliseconds(), kLimit);
}

// The close's short limit leaves out what the closing thread waited for a processor, as the grace of the close does: on
// a machine kept busy by other programs the save the player closed the game with is not cut. The close runs here on a
// thread that shares one processor with a busy thread of far higher priority, so that its call takes the clock twice
// past the limit while it has the processor for a small part of that.
TEST_F(TimeLimitTest, TheClosesLimitLeavesOutItsWaitsForAProcessor)
{
    kx::core::CThreadWaits probe;
    probe.WatchCallingThread();
    if (probe.ForProcessor() < 0)
        GTEST_SKIP() << "the kernel keeps no scheduler statistics (/proc/thread-self/schedstat)";
    ASSERT_TRUE(lua.Run("function OnClose() Spin(2) closed = true end"));
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    std::atomic<bool> busy{true};
    std::thread hog([&] {
        ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
        while (busy.load(std::memory_order_relaxed)) {}
    });
    double onProcessor = 0;
    std::thread closer([&] {
        ::pthread_setaffinity_np(::pthread_self(), sizeof one, &one);
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        CScriptTimeLimit::SetLimitMilliseconds(0);
        CScriptTimeLimit::RequestStop();
        CScriptTimeLimit::BeginClose();
        timespec before{}, after{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        kxbind::CallLuaFunction<void>(lua, "OnClose");
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        onProcessor = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) / 1e9;
    });
    closer.join();
    busy = false;
    hog.join();
    if (onProcessor * 1000 > double(CScriptTimeLimit::kCloseMilliseconds) / 2)
        GTEST_SKIP() << "the closing thread was not kept waiting: " << onProcessor << " s on the processor";
    lua_getglobal(lua.GetLuaState(), "closed");
    EXPECT_TRUE(lua_toboolean(lua.GetLuaState(), -1)) << Reports();
    EXPECT_TRUE(lua.reports.empty()) << Reports();
}

// Only the engine's hook may be on a state: a script that took it away could loop for ever.
TEST_F(TimeLimitTest, ScriptsCannotTakeTheHookAway)
{
    EXPECT_FALSE(lua.Run("debug.sethook()"));
    ASSERT_EQ(lua.reports.size(), 1u);
    EXPECT_NE(lua.reports[0].find("debug.sethook is not available"), std::string::npos) << Reports();
    EXPECT_FALSE(lua.Run("while true do end"));
}

TEST(ScriptTimeLimitSetting, GameXmlSetsOrSwitchesOffTheLimit)
{
    struct Case {
        const char* value;
        int64_t milliseconds;
    };
    const Case cases[] = {{"2.5", 2500}, {"0", 0},       {"30", 30000}, {"abc", 30000},
                          {"-1", 30000}, {"nan", 30000}, {"1e9", 30000}};
    for (const Case& c : cases) {
        kx::core::CSettingsGroup settings;
        settings.AddValue(CScriptTimeLimit::kSettingName, c.value);
        CScriptTimeLimit::Configure(settings);
        EXPECT_EQ(CScriptTimeLimit::GetLimitMilliseconds(), c.milliseconds) << c.value;
    }
    CScriptTimeLimit::Configure(kx::core::CSettingsGroup()); // absent: left as it was
    EXPECT_EQ(CScriptTimeLimit::GetLimitMilliseconds(), 30000);
    CScriptTimeLimit::SetLimitMilliseconds(CScriptTimeLimit::kDefaultMilliseconds);
}

} // namespace
