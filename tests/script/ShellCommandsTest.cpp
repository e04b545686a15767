#include "script/lua/ShellCommands.h"
#include "core/StopRequest.h"
#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "script/lua/Lua.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdio_ext.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kx::lua::CLua;

// Empty when the file cannot be read. A process's /proc file opened just before the process is reaped fails its read
// (ESRCH), which the stream's buffer throws: that reads as a process already gone.
std::string Text(const fs::path& path)
{
    try {
        std::ifstream file(path);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// The process id a command wrote into the file, once it is there (0 after two minutes without it).
pid_t WaitForPid(const fs::path& path)
{
    std::string text;
    for (int tries = 0; tries < 12000 && (text = Text(path)).find('\n') == std::string::npos; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::atoi(text.c_str());
}

// A script that runs a command (named by the Lua call it uses) and the value it leaves in "result".
struct ScriptCase {
    const char* what;
    const char* script;
    const char* expected;
};

// A game folder in a temporary directory, made the working directory for the test.
class ShellCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::diag::Supress(true);
        kx::core::ClearStopRequest();
        // What the sanitizer pass preloads into every test program (Mesa's driver, tools/kx.sh) is this process's own:
        // the commands the tests start (a shell, date, sleep) need none of it, and loading it into each of them was
        // most of their time, a fifth of a second a process on an idle machine (199 s for the thousand commands of
        // AnEndedCommandGivesItsPlaceBack). Put back for the rest of the program.
        if (const char* preload = std::getenv("LD_PRELOAD")) {
            m_preload = preload;
            ::unsetenv("LD_PRELOAD");
        }
    }
    void TearDown() override
    {
        kx::core::ClearStopRequest();
        if (m_preload)
            ::setenv("LD_PRELOAD", m_preload->c_str(), 1);
    }
    static std::string Global(CLua& lua, const char* name)
    {
        lua_State* L = lua.GetLuaState();
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        std::string value = text ? text : lua_typename(L, lua_type(L, -1));
        lua_pop(L, 1);
        return value;
    }

    // Runs the script with a request to end the game made once its command has noted a process id in the file (the
    // script is then waiting for it); the id noted, 0 when none came.
    pid_t RunWithRequest(CLua& lua, const std::string& script, const char* pidFile)
    {
        kx::core::ClearStopRequest();
        fs::remove(root.Path() / pidFile);
        pid_t noted = 0;
        std::thread requester([&] {
            if ((noted = WaitForPid(root.Path() / pidFile)) > 0)
                kx::core::RequestStop(SIGTERM);
        });
        EXPECT_TRUE(lua.Run(script.c_str())) << script;
        requester.join();
        return noted;
    }

    kx::test::CScratchFolder root{kx::test::CScratchFolder::Enter, "kx_shellcommands"};
    kx::test::CLogCapture capture;
    std::optional<std::string> m_preload;
};

// What a script sees of io.popen is what Lua 5.1 gives: Lua's own files, a close that gives true whatever the
// command's status, Lua's own errors (a seek of a pipe among them: before, a stale errno value came with it).
TEST_F(ShellCommandsTest, PopenGivesWhatLua51Gives)
{
    CLua lua("", false);
    ASSERT_TRUE(lua.Run(R"(
        local f = io.popen("printf 'a\nb\n'; exit 3")
        kind, name = io.type(f), tostring(f):match("^file %(")
        local lines = {}
        for line in f:lines() do lines[#lines + 1] = line end
        read = table.concat(lines, ",")
        closed = tostring(f:close())
        after = io.type(f)
        used = select(2, pcall(f.read, f))
        local w = io.popen("cat > written.txt", "w")
        w:write("to the command")
        io.output(w)
        io.write(", through io.write")
        io.close()
        io.output(io.stdout)
        whole = io.popen("echo whole"):read("*a")
        local modes = {}
        for _, mode in ipairs({"re", "we", "er", "rr", "rw", "e", "", "r+"}) do
            local f, message = io.popen("true", mode)
            modes[#modes + 1] = mode .. "=" .. (f and io.type(f) or message)
            if f then f:close() end
        end
        accepted = table.concat(modes, ",")
        local _, bad, code = io.popen("true", "x")
        refused = bad .. " " .. code
        local seeks = {}
        for _, mode in ipairs({"r", "w"}) do
            local f = io.popen("cat > /dev/null", mode)
            for _, whence in ipairs({"set", "cur", "end"}) do
                local value, message, code = f:seek(whence, whence == "set" and 1 or 0)
                seeks[#seeks + 1] = mode .. " " .. whence .. ": " .. tostring(value) .. ", " .. tostring(message) ..
                    ", " .. tostring(code)
            end
            f:close()
        end
        seek = table.concat(seeks, "; ")
    )"));
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"kind", "file"},
        {"name", "file ("},
        {"read", "a,b"},
        {"closed", "true"},
        {"after", "closed file"},
        {"used", "attempt to use a closed file"},
        {"whole", "whole\n"},
        {"refused", "true: Invalid argument 22"},
        {"seek",
         "r set: nil, Illegal seek, 29; r cur: nil, Illegal seek, 29; r end: nil, Illegal seek, 29; w set: nil, "
         "Illegal seek, 29; w cur: nil, Illegal seek, 29; w end: nil, Illegal seek, 29"},
        {"accepted", "re=file,we=file,er=file,rr=file,rw=true: Invalid argument,e=true: Invalid argument,=true: "
                     "Invalid argument,r+=true: Invalid argument"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Global(lua, c.name), c.expected) << c.name;
    EXPECT_EQ(Text(root.Path() / "written.txt"), "to the command, through io.write");
}

// Whether the process has gone (or is a zombie that waits for its parent), waited for up to ten seconds: a killed one
// goes once the kernel runs it again, which on a loaded machine takes a moment; one left running stays for tens of
// seconds.
bool ProcessGoes(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::string stat = Text("/proc/" + std::to_string(pid) + "/stat");
        const size_t name = stat.rfind(')');
        if (stat.empty() || (name != std::string::npos && stat.compare(name, 4, ") Z ") == 0))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A file that is never closed is collected: its command, its input closed, ends and is reaped on the side, not left
// behind as a zombie.
TEST_F(ShellCommandsTest, ACollectedPopenFileWaitsForItsCommand)
{
    CLua lua("", false);
    ASSERT_TRUE(lua.Run("io.popen('echo $$ > pid.txt; cat > /dev/null', 'w') collectgarbage() collectgarbage()"));
    const pid_t pid = WaitForPid(root.Path() / "pid.txt");
    ASSERT_GT(pid, 0);
    if (!ProcessGoes(pid)) {
        ::kill(pid, SIGKILL);
        ADD_FAILURE() << "the command of a collected file is still there";
    }
}

// A request to end the game ends what a script waits for: the command it reads from through io.popen (the read ends
// with what the command wrote so far) and the one os.execute runs; both as their own process groups, so that the
// commands under the shell end too (the one whose process id the shell notes). A request that reached the shell alone
// would leave the sleep running: os.execute would return at once, and the read would wait for the sleep's pipe.
TEST_F(ShellCommandsTest, ARequestEndsTheCommandsAScriptWaitsFor)
{
    const ScriptCase cases[] = {
        {"io.popen", "result = io.popen('sleep 30 & echo $! > pid.txt; wait; echo finished'):read('*a')", ""},
        {"os.execute", "result = os.execute('sleep 30 & echo $! > pid.txt; wait; echo finished')", "15"},
    };
    for (const auto& c : cases) {
        CLua lua("", false);
        const pid_t under = RunWithRequest(lua, c.script, "pid.txt");
        EXPECT_EQ(Global(lua, "result"), c.expected) << c.what;
        ASSERT_GT(under, 0) << c.what;
        if (!ProcessGoes(under)) {
            ::kill(under, SIGKILL);
            ADD_FAILURE() << c.what << ": the command under the shell outlived the request";
        }
    }
}

// A command whose process left its group (setsid) holds the pipe after the request has ended the group: the script's
// read or write gives up once the group has had its time to end, with Lua's error values, and the file closes; the
// close of the game goes on. Before, the wait went on until the command's end, and the forced end cut the close.
TEST_F(ShellCommandsTest, ARequestEndsAWaitOnAPipeHeldOutsideTheCommandsGroup)
{
    const char* escape = "setsid sh -c 'echo $$ > escaped.txt; exec sleep 30'";
    const struct {
        const char* what;
        const char* mode;
        const char* use;
    } cases[] = {
        {"a read", "r", "return f:read('*a')"},
        {"a write", "w", "return f:write(string.rep('x', 1048576))"},
    };
    for (const auto& c : cases) {
        CLua lua("", false);
        const std::string script = std::string("local f = io.popen(\"") + escape + "\", '" + c.mode +
                                   "') local value, message, code = (function() " + c.use +
                                   " end)() result = tostring(value) .. ', ' .. tostring(message) .. ', ' .. "
                                   "tostring(code) closed = tostring(f:close())";
        const pid_t escaped = RunWithRequest(lua, script, "escaped.txt");
        EXPECT_EQ(Global(lua, "result"), "nil, Interrupted system call, 4") << c.what;
        EXPECT_EQ(Global(lua, "closed"), "true") << c.what;
        if (escaped > 0)
            ::kill(escaped, SIGKILL);
    }
}

// The game's end without a request (a script's Stop) ends the commands of io.popen files still open, one that ignores
// SIGTERM too; the files read to their end, and the state's close then waits for nothing. Before, the state's close
// waited for each command to end by itself.
TEST_F(ShellCommandsTest, TheGamesEndEndsTheCommandsOfOpenFiles)
{
    const ScriptCase cases[] = {
        {"reading", "kept = io.popen('sleep 30 & echo $! > pid.txt; wait')", "file"},
        {"writing, SIGTERM ignored", "kept = io.popen(\"trap '' TERM; sleep 30 & echo $! > pid.txt; wait\", 'w')",
         "file"},
    };
    for (const auto& c : cases) {
        fs::remove(root.Path() / "pid.txt");
        CLua lua("", false);
        ASSERT_TRUE(lua.Run(c.script)) << c.what;
        const pid_t under = WaitForPid(root.Path() / "pid.txt");
        ASSERT_GT(under, 0) << c.what;
        kx::lua::EndOpenCommands();
        ASSERT_TRUE(lua.Run("result = io.type(kept)")) << c.what;
        EXPECT_EQ(Global(lua, "result"), c.expected) << c.what;
        if (!ProcessGoes(under)) {
            ::kill(under, SIGKILL);
            ADD_FAILURE() << c.what << ": the command outlived the game's end";
        }
    }
}

// A game ignores SIGPIPE: a write into a pipe whose command has gone gives Lua's error values, as Lua 5.1 gives them in
// such a process, whatever the file's buffering, and the script goes on. Before, SIGPIPE ended the game without its
// close; and then an unbuffered write was called done, its byte lost.
[[noreturn]] void WriteIntoAGonePipe()
{
    kx::core::InstallStopSignals();
    CLua lua("", false);
    if (!lua.Run(R"(
        local results = {}
        for _, case in ipairs({{"no", "q"}, {"line", "q\n"}, {"full", string.rep("x", 102400)}}) do
            os.remove("closed.txt")
            local f = io.popen("exec 0<&-; : > closed.txt", "w")
            f:setvbuf(case[1])
            while true do
                local closed = io.open("closed.txt")
                if closed then closed:close() break end
                os.execute("sleep 0.01")
            end
            local ok, message, code = f:write(case[2])
            results[#results + 1] = case[1] .. ": " .. tostring(ok) .. ", " .. tostring(message) .. ", " ..
                tostring(code) .. ", " .. tostring(f:close())
        end
        result = table.concat(results, "; ")
    )"))
        std::_Exit(1);
    lua_getglobal(lua.GetLuaState(), "result");
    std::fprintf(stderr, "the writes gave %s\n", lua_tostring(lua.GetLuaState(), -1));
    std::_Exit(0);
}

TEST_F(ShellCommandsTest, AWriteIntoAGonePipeFailsAsInLua51)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(WriteIntoAGonePipe(), ::testing::ExitedWithCode(0),
                "the writes gave no: nil, Broken pipe, 32, true; line: nil, Broken pipe, 32, true; full: nil, Broken "
                "pipe, 32, true\n");
}

// A command that stops (here itself, as "kill -STOP" from anywhere or Ctrl+Z on the terminal it holds would) is
// continued: the script's wait for its end, or for its pipe, goes on to the command's end instead of holding the game
// for good. A rescuer kills a command still stopped after a minute, so that the fault fails the test instead of
// holding it.
TEST_F(ShellCommandsTest, AStoppedCommandIsContinued)
{
    const ScriptCase cases[] = {
        {"os.execute", "result = os.execute('echo $$ > pid.txt; kill -STOP $$; echo went on > done.txt')", "0"},
        {"io.popen", "result = io.popen('echo $$ > pid.txt; kill -STOP $$; echo went on'):read('*a')", "went on\n"},
    };
    int stops = 0;
    for (const auto& c : cases) {
        fs::remove(root.Path() / "pid.txt");
        CLua lua("", false);
        std::atomic<bool> returned{false};
        std::thread rescuer([&] {
            const pid_t pid = WaitForPid(root.Path() / "pid.txt");
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!returned.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!returned.load() && pid > 0)
                ::kill(-pid, SIGKILL);
        });
        EXPECT_TRUE(lua.Run(c.script)) << c.what;
        returned = true;
        rescuer.join();
        EXPECT_EQ(Global(lua, "result"), c.expected) << c.what;
        EXPECT_EQ(capture.Count("a command the game waits for was stopped (SIGSTOP): it is continued"), ++stops)
            << c.what << "\n"
            << capture.Text();
    }
    EXPECT_EQ(Text(root.Path() / "done.txt"), "went on\n");
}

// A game started from a terminal, as a session of its own on a pseudo-terminal with input waiting: a command that
// reads the terminal reads it as under system() and popen() (before, it was stopped for reading from the background,
// and the game waited for good), and the terminal is the game's again afterwards. An alarm ends a child whose wait
// never ends.
[[noreturn]] void ReadTheTerminal()
{
    ::alarm(60);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (::setsid() < 0 || master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        std::_Exit(10);
    const int terminal = ::open(::ptsname(master), O_RDWR);
    if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0 || ::dup2(terminal, 0) < 0 || ::dup2(terminal, 1) < 0)
        std::_Exit(11);
    // A line each: the terminal hands its input over by lines.
    if (::write(master, "x\ny\n", 4) != 4)
        std::_Exit(12);
    CLua lua("", false);
    if (!lua.Run("executed = os.execute('read line; echo read-done') "
                 "local f = io.popen('read line; echo \"$line\"') read = f:read('*l') f:close()"))
        std::_Exit(13);
    const bool gameHoldsTerminal = ::tcgetpgrp(0) == ::getpgrp();
    // A command whose file stays open gives the terminal back when it ends (before, at the file's close only, and
    // Ctrl+C went to the ended command meanwhile): waited for, the alarm ends the child when it never comes.
    if (!lua.Run("kept = io.popen('true')"))
        std::_Exit(14);
    while (::tcgetpgrp(0) != ::getpgrp())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lua_State* L = lua.GetLuaState();
    lua_getglobal(L, "executed");
    lua_getglobal(L, "read");
    std::fprintf(stderr, "os.execute gave %d, io.popen read \"%s\", the terminal is %s\n", int(lua_tointeger(L, -2)),
                 lua_tostring(L, -1), gameHoldsTerminal ? "the game's" : "not the game's");
    std::_Exit(0);
}

TEST_F(ShellCommandsTest, ACommandReadsTheGamesTerminal)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(ReadTheTerminal(), ::testing::ExitedWithCode(0),
                "os.execute gave 0, io.popen read \"y\", the terminal is the game's");
}

// A command that ignores SIGTERM does not cost the close: a short part of the grace after the request its group is
// killed, and the game's close goes on to its end within the grace. Before, only the forced end killed it, with the
// close lost.
[[noreturn]] void CloseWhileACommandIgnoresTheRequest()
{
    kx::core::EnforceStopRequests(3000);
    std::thread requester([] {
        if (WaitForPid("pid.txt") > 0)
            kx::core::RequestStop(SIGTERM);
    });
    CLua lua("", false);
    lua.Run("result = os.execute(\"echo $$ > pid.txt; trap '' INT TERM; sleep 32\")");
    requester.join();
    lua_getglobal(lua.GetLuaState(), "result");
    std::fprintf(stderr, "os.execute gave %d\n", int(lua_tointeger(lua.GetLuaState(), -1)));
    kx::core::EndOfOrderlyClose();
    std::_Exit(0);
}

TEST_F(ShellCommandsTest, ACommandThatIgnoresTheRequestIsKilledAndTheCloseGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(CloseWhileACommandIgnoresTheRequest(), ::testing::ExitedWithCode(0), "os.execute gave 9\n");
}

// A script that swaps the environment of an io.popen file (the debug library is the game's) neither crashes the game
// nor leaves a pointer behind: the engine closes and collects its files whatever their environment, and a file of Lua's
// own whose environment has no close function is the script's error, with its line. Before, Lua's close called a null
// function (the first row), a collection closed nothing and the game's end wrote through the freed file (the second),
// and the third crashed as the first.
TEST_F(ShellCommandsTest, AFilesEnvironmentSwappedByAScriptDoesNotReachTheClose)
{
    const ScriptCase cases[] = {
        {"closed, environment empty",
         "local f = io.popen('echo $$ > pid.txt; exec sleep 0.1') debug.setfenv(f, {}) result = tostring(f:close())",
         "true"},
        {"collected, environment's close another function",
         "local f = io.popen('echo $$ > pid.txt; exec sleep 30') debug.setfenv(f, {__close = io.type}) f = nil "
         "collectgarbage() collectgarbage() result = 'collected'",
         "collected"},
        {"Lua's own file, environment empty",
         "local p = io.open('pid.txt', 'w') p:write('0\\n') p:close() local f = io.open('own.txt', 'w')\n"
         "debug.setfenv(f, {}) result = select(2, pcall(function() f:close() end)):gsub('^.-:(%d+):', 'line %1:')",
         "line 2: attempt to close a file whose environment has no close function"},
    };
    for (const auto& c : cases) {
        fs::remove(root.Path() / "pid.txt");
        {
            CLua lua("", false);
            ASSERT_TRUE(lua.Run(c.script)) << c.what;
            EXPECT_EQ(Global(lua, "result"), c.expected) << c.what;
            const pid_t pid = WaitForPid(root.Path() / "pid.txt");
            if (pid > 0 && !ProcessGoes(pid)) {
                ::kill(pid, SIGKILL);
                ADD_FAILURE() << c.what << ": the command outlived its file";
            }
            kx::lua::EndOpenCommands();
        }
        kx::lua::EndOpenCommands();
    }
}

// A command that has ended gives its place among the commands back, whether or not its file is closed: the reference
// page's own idiom runs once a frame (with what collection the frames' garbage brings) for 1,000 frames, none
// refused, and with 64 files of ended commands open os.execute still runs. Before, the 65th command was
// refused until a collection, and os.execute gave -1.
TEST_F(ShellCommandsTest, AnEndedCommandGivesItsPlaceBack)
{
    CLua lua("", false);
    ASSERT_TRUE(lua.Run("year = io.popen('date +%Y'):read('*l') refused = 0"));
    // One call a frame, as a game makes it: each has the scripts' time limit, which a loop of them all would pass on
    // a slow machine. A thousand frames are fifteen times the 64 places (the refusals began at the 67th); a sanitized
    // build starts a command in tens of milliseconds, so ten thousand passed the test's time there.
    for (int frame = 0; frame < 1000; ++frame)
        ASSERT_TRUE(lua.Run("if io.popen('date +%Y'):read('*l') ~= year then refused = refused + 1 end"));
    ASSERT_TRUE(lua.Run(R"(
        collectgarbage("stop")
        kept = {}
        for i = 1, 64 do kept[i] = io.popen("exit 0") end
        for i = 1, 64 do kept[i]:read("*a") end
    )"));
    EXPECT_EQ(Global(lua, "refused"), "0");
    EXPECT_EQ(capture.Count("too many commands at once"), 0) << capture.Text();
    // The files read to their end: their commands have ended, or are about to (their watchers take the end).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do
        ASSERT_TRUE(lua.Run("executed = os.execute('exit 3')"));
    while (Global(lua, "executed") == "-1" && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(Global(lua, "executed"), std::to_string(3 << 8));
    ASSERT_TRUE(lua.Run("for i = 1, 64 do kept[i]:close() end collectgarbage('restart')"));
}

// A file collected unclosed does not make the collection wait for its command: the command is ended and reaped on the
// side. Its collection takes about as long as one of a command that has ended. Before, it waited for the command's
// end, 5 s.
TEST_F(ShellCommandsTest, ACollectedFileDoesNotWaitForItsCommand)
{
    CLua lua("", false);
    const auto collect = [&](const char* command) {
        const std::string script = std::string("local f = io.popen('echo $$ > pid.txt; ") + command + "') f:read('*l')";
        fs::remove(root.Path() / "pid.txt");
        EXPECT_TRUE(lua.Run(script.c_str())) << command;
        const pid_t pid = WaitForPid(root.Path() / "pid.txt");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(lua.Run("collectgarbage() collectgarbage()"));
        const auto took = std::chrono::steady_clock::now() - start;
        if (pid > 0 && !ProcessGoes(pid)) {
            ::kill(pid, SIGKILL);
            ADD_FAILURE() << command << ": the command of the collected file was not ended";
        }
        return took;
    };
    const auto ended = collect("exec echo ended");
    const auto running = collect("echo running; exec sleep 5");
    EXPECT_LT(running, ended + std::chrono::milliseconds(2500))
        << "the collection waited " << std::chrono::duration<double>(running).count() << " s for the command";
}

// This program again, running only the named test in a process of its own, as the child that the test's part for
// the role (KX_CHILD_ROLE) plays: a fresh process where one forked from this one could inherit a lock that another
// thread held, and one whose waiting on its end no process it leaves behind can hold. Its temporary folders are made
// in the parent's, which removes them (a child that crashes cannot); it is given the parent's folder (KX_CHILD_FOLDER)
// and, when closeOutput, its standard output closed, as a game started with ">&-". What it writes to its standard
// error goes into the file; its exit status, 128 and the signal when one ended it, -1 when it could not be run.
int RunAsChild(const char* test, const char* role, const fs::path& folder, const fs::path& errors, bool closeOutput)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string_view text = *variable;
        // The filter names one test: a shard of the child's might not hold it.
        if (!text.starts_with("GTEST_TOTAL_SHARDS=") && !text.starts_with("GTEST_SHARD_INDEX=") &&
            !text.starts_with("TMPDIR="))
            environment.emplace_back(text);
    }
    environment.push_back(std::string("KX_CHILD_ROLE=") + role);
    environment.push_back("KX_CHILD_FOLDER=" + folder.string());
    environment.push_back("TMPDIR=" + folder.string());
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment)
        environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=ShellCommandsTest.") + test;
    char* arguments[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (closeOutput)
        ::posix_spawn_file_actions_addclose(&actions, 1);
    ::posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environmentPointers.data());
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The role this process plays for its parent's test (RunAsChild), empty in a test's own process.
std::string ChildRole()
{
    const char* role = std::getenv("KX_CHILD_ROLE");
    return role ? role : "";
}

double Seconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A game started with its standard output closed: the descriptors the engine makes before main (the request's, that a
// command's pipe waits on) are not its standard streams, so a script's io.write into its standard output goes nowhere
// and a wait on a command's pipe still sleeps. Before, the request's descriptor was number 1: the 8 bytes written made
// it readable, and the read below spun on a processor for as long as the command ran.
TEST_F(ShellCommandsTest, AClosedStandardOutputIsNotTheGamesOwnDescriptor)
{
    if (ChildRole() == "closed output") {
        // What the test framework printed into the closed output is dropped: the script's bytes go alone.
        __fpurge(stdout);
        CLua lua("", false);
        ASSERT_TRUE(lua.Run("written = tostring(io.write('12345678')) .. ', ' .. tostring(io.stdout:flush()) "
                            "f = io.popen('sleep 1.5; echo done')"));
        const double wall = Seconds(CLOCK_MONOTONIC);
        const double processor = Seconds(CLOCK_THREAD_CPUTIME_ID);
        ASSERT_TRUE(lua.Run("read = f:read('*a') f:close()"));
        const double waited = Seconds(CLOCK_MONOTONIC) - wall;
        const double spent = Seconds(CLOCK_THREAD_CPUTIME_ID) - processor;
        char output[256] = {};
        const ssize_t n = ::readlink("/proc/self/fd/1", output, sizeof output - 1);
        pollfd request{kx::core::StopRequestDescriptor(), POLLIN, 0};
        const bool readable = ::poll(&request, 1, 0) == 1;
        std::fprintf(stderr,
                     "written: %s; standard output: %s; request's descriptor: %s, %s; read: %s; the wait used a "
                     "processor %s (%.3f s of %.3f s)\n",
                     Global(lua, "written").c_str(), n > 0 ? output : "closed",
                     request.fd > 2 ? "its own" : "a standard stream's", readable ? "readable" : "not readable",
                     Global(lua, "read").c_str(), spent < waited / 10 ? "little" : "all along", spent, waited);
        return;
    }
    const fs::path errors = root.Path() / "child.txt";
    EXPECT_EQ(RunAsChild("AClosedStandardOutputIsNotTheGamesOwnDescriptor", "closed output", root.Path(), errors, true),
              0)
        << Text(errors);
    const std::string text = Text(errors);
    EXPECT_NE(text.find("written: true, true; standard output: /dev/null; request's descriptor: its own, not readable; "
                        "read: done\n; the wait used a processor little ("),
              std::string::npos)
        << text;
}

// A crash ends the commands of the scripts with the game. Before, an io.popen command lived on under init.
[[noreturn]] void CrashWithACommandOpen()
{
    kx::diag::CLogger::Instance().Open("crash.kxlog");
    CLua lua("", false);
    lua.Run("kept = io.popen('echo $$ > pid.txt; exec sleep 300')");
    if (WaitForPid("pid.txt") <= 0)
        std::_Exit(40);
    std::raise(SIGSEGV);
    std::_Exit(41);
}

TEST_F(ShellCommandsTest, ACrashEndsTheScriptsCommands)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        CrashWithACommandOpen(), [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) < 40; }, "");
    const pid_t pid = WaitForPid(root.Path() / "pid.txt");
    ASSERT_GT(pid, 0);
    if (!ProcessGoes(pid)) {
        ::kill(pid, SIGKILL);
        ADD_FAILURE() << "the command outlived the crash";
    }
}

// A crash that comes as a command is being started, before the thread that starts it has come back from the start,
// ends that command too: it is in the table of the groups a crash kills before it can run. Another thread of the
// game crashes the moment the command's process is there. Before, the command was added to the table once its start
// had come back, and one that a crash met in between lived on.
[[noreturn]] void CrashAsACommandStarts(const fs::path& folder)
{
    kx::diag::CLogger::Instance().Open("crash.kxlog");
    // A megabyte of environment to copy makes the start's last step, the program's run, take a while: a crash meets
    // the command there, in the time the thread that starts it is not back yet.
    for (int i = 0; i < 8; ++i)
        ::setenv(("KX_PADDING_" + std::to_string(i)).c_str(), std::string(120000, 'x').c_str(), 1);
    const std::string children = "/proc/self/task/" + std::to_string(::gettid()) + "/children";
    const int watched = ::open(children.c_str(), O_RDONLY | O_CLOEXEC);
    const int noted = ::open((folder / "started.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (watched < 0 || noted < 0)
        std::_Exit(42);
    // The command's process id ("1234 "), noted as the thread crashes.
    std::thread([watched, noted] {
        char started[64] = {};
        ssize_t n = 0;
        while ((n = ::pread(watched, started, sizeof started - 1, 0)) <= 0) {}
        started[n - 1] = '\n';
        if (::write(noted, started, size_t(n)) == n)
            std::raise(SIGSEGV);
        std::_Exit(43);
    }).detach();
    CLua lua("", false);
    lua.Run("os.execute('exec sleep 30')");
    // The crash kills the command, which ends the wait above, and then ends the process; a sanitizer may take a while
    // over its report first (ThreadSanitizer handles a signal once the thread is out of the call that raised it).
    std::this_thread::sleep_for(std::chrono::seconds(60));
    std::_Exit(41);
}

TEST_F(ShellCommandsTest, ACrashAsACommandStartsEndsThatCommand)
{
    if (ChildRole() == "crash")
        CrashAsACommandStarts(std::getenv("KX_CHILD_FOLDER"));
    const fs::path errors = root.Path() / "child.txt";
    const int status = RunAsChild("ACrashAsACommandStartsEndsThatCommand", "crash", root.Path(), errors, false);
    // Ended by the crash: the signal, or the sanitizer's report of it.
    EXPECT_TRUE(status >= 128 || (status >= 0 && status < 40)) << "status " << status << "\n" << Text(errors);
    const pid_t pid = WaitForPid(root.Path() / "started.txt");
    ASSERT_GT(pid, 0);
    if (!ProcessGoes(pid)) {
        ::kill(pid, SIGKILL);
        ADD_FAILURE() << "the command started as the game crashed outlived it";
    }
}

} // namespace

namespace {

// A command's signals are those the game was given, not those the game set: one ignored when the game started ("nohup"
// ignores SIGHUP, a shell's background job SIGINT) stays ignored for its commands, one the game ignores or catches on
// its own account is at its default there, and nothing is caught. Before, every signal was at its default in a
// command, and then SIGINT still was: the game's own stop handler had replaced the ignoring it was given. The child
// notes what "cat" is given (its /proc status, whose SigIgn and SigCgt are masks of bit n - 1 for signal n) and what
// the game made of SIGHUP and SIGINT.
struct SignalCase {
    int signal;
    bool ignored;
};

TEST_F(ShellCommandsTest, ACommandKeepsTheSignalsTheGameWasStartedWithIgnored)
{
    if (ChildRole() == "signals") {
        kx::core::InstallStopSignals();
        ::signal(SIGUSR1, [](int) {});
        CLua lua("", false);
        ASSERT_TRUE(lua.Run("status = io.popen('exec cat /proc/self/status'):read('*a')"));
        for (int signal : {SIGHUP, SIGINT}) {
            struct sigaction now {};
            ::sigaction(signal, nullptr, &now);
            std::fprintf(stderr, "SIG%s in the game: %s\n", ::sigabbrev_np(signal),
                         now.sa_handler == SIG_IGN ? "ignored" : "not ignored");
        }
        std::fprintf(stderr, "%s", Global(lua, "status").c_str());
        return;
    }
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGUSR2, SIG_IGN);
    const fs::path errors = root.Path() / "child.txt";
    const int status =
        RunAsChild("ACommandKeepsTheSignalsTheGameWasStartedWithIgnored", "signals", root.Path(), errors, false);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGUSR2, SIG_DFL);
    const std::string text = Text(errors);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("SIGHUP in the game: ignored\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SIGINT in the game: ignored\n"), std::string::npos) << text;
    const auto mask = [&](const char* name) {
        const size_t at = text.find(std::string("\n") + name + ":\t");
        return at == std::string::npos ? ~0ULL : std::stoull(text.substr(at + std::strlen(name) + 3, 16), nullptr, 16);
    };
    EXPECT_EQ(mask("SigCgt"), 0ULL) << text;
    const unsigned long long ignored = mask("SigIgn");
    for (const SignalCase c : {SignalCase{SIGHUP, true},
                               {SIGUSR2, true},
                               {SIGPIPE, false},
                               {SIGUSR1, false},
                               {SIGTERM, false},
                               {SIGINT, true}})
        EXPECT_EQ((ignored >> (c.signal - 1)) & 1, c.ignored ? 1U : 0U) << ::sigabbrev_np(c.signal) << "\n" << text;
}

} // namespace
