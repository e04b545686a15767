#include "core/diag/MessageBox.h"
#include "core/files/FileWatcher.h"
#include "script/bind/Bind.h"
#include "script/bind/LuaPool.h"
#include "script/bind/ProtectedLua.h"
#include "script/lua/Lua.h"
#include "script/lua/ScriptFiles.h"
#include "tests/core/PackWriter.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/PipeRelease.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using kx::lua::CLua;

// A game folder in a temporary directory, made the working directory for the test.
class LuaHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root / "scripts" / "sub");
        kx::diag::Supress(true);
    }
    void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(root / path, std::ios::binary) << text;
    }
    std::string Read(const std::string& path) const
    {
        std::ifstream in(root / path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Log() const { return capture.Text(); }
    static int Global(CLua& lua, const char* name)
    {
        lua_getglobal(lua.GetLuaState(), name);
        const int value = static_cast<int>(lua_tointeger(lua.GetLuaState(), -1));
        lua_pop(lua.GetLuaState(), 1);
        return value;
    }
    // What a script noted in its table "said" under name, as text.
    static std::string Said(CLua& lua, const char* name)
    {
        lua_State* L = lua.GetLuaState();
        lua_getglobal(L, "said");
        lua_getfield(L, -1, name);
        const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<not a string>";
        lua_pop(L, 2);
        return text;
    }

    kx::test::CScratchFolder root{kx::test::CScratchFolder::Enter, "kx_luahost"};
    kx::test::CLogCapture capture;
};

TEST_F(LuaHostTest, ScriptsRunInThePool)
{
    const uint32_t before = kxbind::GetPoolUsedBytes();
    CLua lua("", false);
    EXPECT_TRUE(kxbind::IsPoolCreated());
    ASSERT_TRUE(lua.Run("t = {} for i = 1, 1000 do t[i] = ('x'):rep(i % 50) .. i end"));
    EXPECT_GT(kxbind::GetPoolUsedBytes(), before + 20000);
}

TEST_F(LuaHostTest, RunReportsAndReturnsFalseOnErrors)
{
    CLua lua("", false);
    lua_State* L = lua.GetLuaState();
    EXPECT_TRUE(lua.Run("return 1"));
    ASSERT_EQ(lua_gettop(L), 1); // the chunk's result stays
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_settop(L, 0);
    EXPECT_FALSE(lua.Run("x = ("));
    EXPECT_FALSE(lua.Run(std::string("error('100% wrong')")));
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(capture.Count("caption: Lua Error\nmessage: "), 2);
    const std::string log = Log();
    EXPECT_NE(log.find("[lua][3]: [string \"error('100% wrong')\"]:1: 100% wrong"), std::string::npos) << log;
}

TEST_F(LuaHostTest, OsExecuteGivesWhatLua51Gives)
{
    CLua lua("", false);
    // The wait status as system() gives it; a command the shell cannot find is the shell's 127. The command's
    // output reaches the file it names and the game's environment reaches the command.
    ASSERT_TRUE(lua.Run("shell = os.execute() "
                        "ok = os.execute('true') "
                        "three = os.execute('exit 3') "
                        "missing = os.execute('kx-no-such-command 2> /dev/null') "
                        "killed = os.execute('kill -9 $$') "
                        "os.execute('printf \"%s\" \"$HOME\" > home.txt')"));
    const struct {
        const char* name;
        int expected;
    } cases[] = {{"shell", 1}, {"ok", 0}, {"three", 3 << 8}, {"missing", 127 << 8}, {"killed", 9}};
    for (const auto& c : cases)
        EXPECT_EQ(Global(lua, c.name), c.expected) << c.name;
    std::ifstream home(root / "home.txt");
    std::string text((std::istreambuf_iterator<char>(home)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, std::getenv("HOME") ? std::getenv("HOME") : "");
}

TEST_F(LuaHostTest, LoadScriptRunsAFileAndReportsASyntaxErrorInOneBox)
{
    Write("scripts/good.lua", "loaded = (loaded or 0) + 1");
    Write("scripts/bad.lua", "ran = 1\nx = (");
    Write("scripts/fails.lua", "error('at run time')");
    CLua lua("", false);
    EXPECT_TRUE(lua.LoadScript("scripts/good.lua"));
    EXPECT_EQ(Global(lua, "loaded"), 1);
    EXPECT_FALSE(lua.LoadScript("scripts/bad.lua"));
    EXPECT_EQ(Global(lua, "ran"), 0);
    EXPECT_FALSE(lua.LoadScript("scripts/missing.lua")); // silent
    const std::string log = Log();
    // The file's name in the log, and one box: Lua's message with the file and the line.
    EXPECT_NE(log.find("failed to load lua file: scripts/bad.lua (LUA_ERRSYNTAX)"), std::string::npos) << log;
    EXPECT_NE(log.find("caption: Lua Error\nmessage: [string \"scripts/bad.lua\"]:2:"), std::string::npos) << log;
    EXPECT_EQ(capture.Count("caption: "), 1) << log;
    EXPECT_EQ(log.find("missing"), std::string::npos);
    EXPECT_FALSE(lua.LoadScript("scripts/fails.lua"));
    EXPECT_EQ(capture.Count("[lua][3]"), 3);
}

TEST_F(LuaHostTest, LoadScriptReadsThroughTheVirtualFileSystem)
{
    // The file system opens "game.pack" once per process: a fresh child process gets its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kx::test::PackWriter pack;
            pack.Add("scripts/where.lua", "where = 1");
            pack.Write((root / "game.pack").string());
            Write("scripts/where.lua", "where = 2");
            Write("scripts/disk.lua", "disk = 3");
            CLua lua("", false);
            lua.LoadScript("scripts/where.lua");
            lua.LoadScript("scripts/disk.lua");
            std::exit(Global(lua, "where") * 10 + Global(lua, "disk"));
        },
        ::testing::ExitedWithCode(13), "");
}

// The scripts' own ways to files (dofile, loadfile, require, io.open, io.lines) go through the file layer: a named
// pipe in a file's place fails at once, named with what it is, where Lua's fopen waited for ever; a path written with
// "\" is read with "/". What they give back is what Lua gives: an empty file is an empty chunk, a first line "#..."
// is passed over with the lines counted on, and a module found nowhere lists the files tried.
TEST_F(LuaHostTest, TheScriptsOwnFileCallsNeverWaitOnANamedPipe)
{
    ASSERT_EQ(::mkfifo("scripts/pipe.lua", 0600), 0);
    Write("scripts/sub/win.lua", "return 7");
    Write("scripts/empty.lua", "");
    Write("scripts/shebang.lua", "#!/usr/bin/lua\nreturn debug.getinfo(1, 'l').currentline");
    Write("scripts/lines.txt", "one\ntwo\n");
    CLua lua("", false);
    {
        const kx::test::CPipeRelease release("scripts/pipe.lua");
        ASSERT_TRUE(lua.Run(R"(
            said = {}
            local ok, f, e
            ok, said.dofile = pcall(dofile, "scripts/pipe.lua")
            f, said.loadfile = loadfile("scripts/pipe.lua")
            ok, said.require = pcall(require, "scripts.pipe")
            f, said.open = io.open("scripts/pipe.lua")
            ok, said.lines = pcall(io.lines, "scripts/pipe.lua")
            said.win = dofile("scripts\\sub\\win.lua")
            said.empty = select('#', dofile("scripts/empty.lua"))
            said.line = dofile("scripts/shebang.lua")
            ok, said.none = pcall(require, "scripts.none")
            said.count = 0
            for l in io.lines("scripts/lines.txt") do said.count = said.count + 1 end
            f = io.open("scripts/written.txt", "w") f:write("x") f:close()
        )")) << Log();
        EXPECT_FALSE(release.Released()) << "a call waited on the pipe";
    }
    const std::string why = "scripts/pipe.lua: it is a named pipe, not a file";
    EXPECT_EQ(Said(lua, "dofile"), "cannot open " + why);
    EXPECT_EQ(Said(lua, "loadfile"), "cannot open " + why);
    EXPECT_EQ(Said(lua, "require"),
              "error loading module 'scripts.pipe' from file './scripts/pipe.lua':\n\tcannot open "
              "./scripts/pipe.lua: it is a named pipe, not a file");
    EXPECT_EQ(Said(lua, "open"), why);
    EXPECT_NE(Said(lua, "lines").find(why), std::string::npos) << Said(lua, "lines");
    EXPECT_EQ(Said(lua, "win"), "7");
    EXPECT_EQ(Said(lua, "empty"), "0");
    EXPECT_EQ(Said(lua, "line"), "2");
    EXPECT_NE(Said(lua, "none").find("no file './scripts/none.lua'"), std::string::npos) << Said(lua, "none");
    EXPECT_EQ(Said(lua, "count"), "2");
    EXPECT_EQ(fs::status("scripts/written.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(capture.Count("[files][3]: scripts/pipe.lua is a named pipe, not a file: it is not read"), 1) << Log();
    EXPECT_EQ(capture.Count("\"scripts\\sub\\win.lua\" names no file, \"scripts/sub/win.lua\" does"), 1) << Log();
}

// Lua 5.1 does not verify bytecode: a binary chunk is refused on every road a script or a game file takes, named in
// the message, and never runs; text still loads on the same roads, in one piece or in many.
TEST_F(LuaHostTest, BinaryChunksAreRefusedOnEveryRoad)
{
    CLua lua("", false);
    lua_State* L = lua.GetLuaState();
    ASSERT_TRUE(lua.Run("dumped = string.dump(function() ran = (ran or 0) + 1 end)"));
    lua_getglobal(L, "dumped");
    size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    ASSERT_TRUE(bytes && size > 1 && bytes[0] == '\x1b');
    const std::string dumped(bytes, size);
    lua_pop(L, 1);
    Write("scripts/dump.lua", dumped);
    ASSERT_TRUE(lua.Run(R"(
        said = {}
        local ok
        said[1] = select(2, loadstring(dumped))
        said[2] = select(2, loadstring(dumped, "=mine"))
        local at = 0
        said[3] = select(2, load(function() at = at + 1 return dumped:sub(at, at) ~= "" and dumped:sub(at, at) or nil end))
        said[4] = select(2, loadfile("scripts/dump.lua"))
        ok, said[5] = pcall(dofile, "scripts/dump.lua")
        ok, said[6] = pcall(require, "scripts.dump")
        local pieces = { "return ", "4", "2" }
        text = load(function() return table.remove(pieces, 1) end)() + loadstring("return 1")()
    )")) << Log();
    const struct {
        int road;
        std::string message;
    } roads[] = {
        {1, "binary chunks are not loaded: [string \"?LuaQ\"]"},
        {2, "binary chunks are not loaded: mine"},
        {3, "binary chunks are not loaded: (load)"},
        {4, "binary chunks are not loaded: scripts/dump.lua"},
        {5, "binary chunks are not loaded: scripts/dump.lua"},
        {6, "error loading module 'scripts.dump' from file './scripts/dump.lua':\n\tbinary chunks are not loaded: "
            "./scripts/dump.lua"},
    };
    for (const auto& road : roads) {
        lua_getglobal(L, "said");
        lua_rawgeti(L, -1, road.road);
        EXPECT_EQ(lua_isstring(L, -1) ? lua_tostring(L, -1) : "<not a string>", road.message) << "road " << road.road;
        lua_pop(L, 2);
    }
    EXPECT_EQ(Global(lua, "text"), 43);
    // The engine's own runs: a game's script file and a script's text.
    EXPECT_FALSE(lua.LoadScript("scripts/dump.lua"));
    EXPECT_FALSE(lua.Run(dumped));
    EXPECT_FALSE(lua.RunDescribed(dumped, "a level's script"));
    EXPECT_EQ(capture.Count("message: binary chunks are not loaded: "), 3) << Log();
    EXPECT_EQ(capture.Count("message: binary chunks are not loaded: [string \"scripts/dump.lua\"]"), 1) << Log();
    EXPECT_EQ(Global(lua, "ran"), 0);
}

// io.open, io.input, io.output and io.lines open one way: Lua 5.1's modes as glibc takes them ("x" refuses a file
// that is there and keeps its bytes, a mode that starts with no "r", "w" or "a" is refused), every file made
// owner-only, and io.input on a named pipe refused at once as io.open is. /dev/null is a device like any other.
TEST_F(LuaHostTest, TheScriptsFilesOpenOneWayWithLuasModes)
{
    ASSERT_EQ(::mkfifo("scripts/pipe.txt", 0600), 0);
    Write("scripts/kept.txt", "bytes");
    Write("scripts/lines.txt", "one\ntwo\n");
    CLua lua("", false);
    {
        const kx::test::CPipeRelease release("scripts/pipe.txt");
        ASSERT_TRUE(lua.Run(R"(
            said = {}
            local f, message, code = io.open("scripts/kept.txt", "wx")
            said.wx = tostring(f) .. "|" .. message .. "|" .. code
            f = io.open("scripts/made.txt", "wx") f:write("m") f:close()
            local ok, e = pcall(io.input, "scripts/pipe.txt")
            said.input = e
            io.output("scripts/out.txt") io.write("o") io.close() io.output(io.stdout)
            f = io.open("scripts/kept.txt", "r+b") f:write("B") f:close()
            f = io.open("scripts/kept.txt", "a") f:write("!") f:close()
            f, message, code = io.open("scripts/kept.txt", "q+")
            said.bad = tostring(f) .. "|" .. message .. "|" .. code
            f, said.null = io.open("/dev/null", "w")
            io.input("scripts/lines.txt") said.first = io.lines()() io.input(io.stdin)
        )")) << Log();
        EXPECT_FALSE(release.Released()) << "io.input waited on the pipe";
    }
    EXPECT_EQ(Said(lua, "wx"), "nil|scripts/kept.txt: File exists|17");
    EXPECT_EQ(Read("scripts/kept.txt"), "Bytes!");
    EXPECT_NE(Said(lua, "input").find("scripts/pipe.txt: it is a named pipe, not a file"), std::string::npos)
        << Said(lua, "input");
    EXPECT_EQ(Said(lua, "bad"), "nil|scripts/kept.txt: Invalid argument|22");
    EXPECT_EQ(Said(lua, "null").find("/dev/null: it is "), 0u) << Said(lua, "null");
    EXPECT_EQ(Said(lua, "first"), "one");
    EXPECT_EQ(Read("scripts/out.txt"), "o");
    for (const char* made : {"scripts/made.txt", "scripts/out.txt"})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << made;
}

TEST_F(LuaHostTest, LoadLuaScriptsTakesOnlyFilesDirectlyInTheFolder)
{
    Write("scripts/a.lua", "a = 1");
    Write("scripts/a.lua.txt", "b = 1");
    Write("scripts/readme.txt", "this is not lua");
    Write("scripts/sub/c.lua", "c = 1");
    CLua lua("", false);
    lua.LoadLuaScripts("scripts/");
    EXPECT_EQ(Global(lua, "a"), 1);
    EXPECT_EQ(Global(lua, "b"), 1);
    EXPECT_EQ(Global(lua, "c"), 0);
    EXPECT_EQ(Log().find("Lua Error"), std::string::npos);
}

TEST_F(LuaHostTest, WatchedScriptIsRunAgainOnceAfterAChange)
{
    kx::misc::CFileWatcher::DisableFileWatching(false);
    Write("scripts/w.lua", "count = (count or 0) + 1");
    CLua lua("", true);
    CLua unwatched("", false);
    lua.LoadScript("scripts/w.lua");
    unwatched.LoadScript("scripts/w.lua");
    lua.CheckFileChanges();
    EXPECT_EQ(Global(lua, "count"), 1);
    const auto later = fs::last_write_time(root / "scripts/w.lua") + std::chrono::seconds(5);
    fs::last_write_time(root / "scripts/w.lua", later);
    // The watcher's thread looks once a second; a loaded machine may give it its turn much later (a minute at most).
    for (int i = 0; i < 600 && Global(lua, "count") == 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lua.CheckFileChanges();
    }
    ASSERT_EQ(Global(lua, "count"), 2);
    // Two more looks at the unchanged file must not run it again.
    const uint64_t seen = lua.FileLooks();
    for (int i = 0; i < 600 && lua.FileLooks() < seen + 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GE(lua.FileLooks(), seen + 2);
    lua.CheckFileChanges();
    EXPECT_EQ(Global(lua, "count"), 2);
    unwatched.CheckFileChanges();
    EXPECT_EQ(Global(unwatched, "count"), 1);
}

// A state that never held the id, or gave it up, leaves the holder registered when it goes.
TEST_F(LuaHostTest, NamedRegistryKeepsTheFirstUntilTakenAndForgetsOnlyItsHolder)
{
    EXPECT_EQ(CLua::GetLua(""), nullptr);
    auto first = std::make_unique<CLua>("level", false);
    auto second = std::make_unique<CLua>("level", false);
    EXPECT_EQ(CLua::GetLua("level"), first.get());
    second.reset();
    EXPECT_EQ(CLua::GetLua("level"), first.get());
    auto third = std::make_unique<CLua>("level", false);
    third->TakeId();
    EXPECT_EQ(CLua::GetLua("level"), third.get());
    first.reset();
    EXPECT_EQ(CLua::GetLua("level"), third.get());
    third.reset();
    EXPECT_EQ(CLua::GetLua("level"), nullptr);
}

uint32_t g_now = 0;
uint32_t FakeNow() { return g_now; }

TEST_F(LuaHostTest, GarbageCollectionStepsOnlyNamedHostsAndOnlyAfterTheInterval)
{
    CLua::SetTimeSource(&FakeNow);
    g_now = 100000;
    CLua::UpdateGarbageCollection(); // sets the last step
    CLua named("gc_named", false), unnamed("", false);
    const char* makeGarbage = "collectgarbage('stop') collected = 0 "
                              "do local p = newproxy(true) getmetatable(p).__gc = function() collected = 1 end end";
    ASSERT_TRUE(named.Run(makeGarbage));
    ASSERT_TRUE(unnamed.Run(makeGarbage));
    g_now += 1000; // equal to the interval: nothing
    for (int i = 0; i < 50; ++i)
        CLua::UpdateGarbageCollection();
    EXPECT_EQ(Global(named, "collected"), 0);
    for (int i = 0; i < 50 && Global(named, "collected") == 0; ++i) {
        g_now += 1001;
        CLua::UpdateGarbageCollection();
    }
    EXPECT_EQ(Global(named, "collected"), 1);
    EXPECT_EQ(Global(unnamed, "collected"), 0);
    CLua::SetTimeSource(nullptr);
}

TEST_F(LuaHostTest, AScriptThatExhaustsThePoolGetsALuaErrorAndTheProcessGoesOn)
{
    kxbind::ForgetOutOfMemoryReports();
    CLua lua("", false);
    EXPECT_FALSE(lua.Run("local t = {} while true do t[#t + 1] = ('x'):rep(4000) .. #t end"));
    EXPECT_NE(Log().find("message: not enough memory"), std::string::npos) << Log();
    lua_gc(lua.GetLuaState(), LUA_GCCOLLECT, 0);
    EXPECT_TRUE(lua.Run("ok = 0 for i = 1, 100 do ok = ok + #tostring(i) end"));
    EXPECT_EQ(Global(lua, "ok"), 192);
}

TEST_F(LuaHostTest, HostStackOverflowIsReportedInsteadOfWrittenPastTheEnd)
{
    CLua lua("", false);
    const int depth = kxbind::CHost::GetHostDepth();
    for (int i = depth; i < kxbind::CHost::kHostStackDepth; ++i)
        ASSERT_TRUE(kxbind::CHost::PushHost(&lua));
    EXPECT_FALSE(lua.Run("never = 1"));
    EXPECT_EQ(Global(lua, "never"), 0);
    EXPECT_EQ(kxbind::CHost::GetCurrentHost(), &lua);
    for (int i = depth; i < kxbind::CHost::kHostStackDepth; ++i)
        kxbind::CHost::PopHost();
    EXPECT_EQ(kxbind::CHost::GetHostDepth(), depth);
    EXPECT_NE(Log().find("more than 32 nested hosts"), std::string::npos);
    EXPECT_TRUE(lua.Run("now = 1"));
}

struct LaterBase {
    virtual ~LaterBase() = default;
};
struct EarlyDerived : LaterBase {};

TEST_F(LuaHostTest, AClassPublishedBeforeItsBaseReportsTheMissingClassAndGoesOn)
{
    using namespace kxbind::i;
    CLua lua("", false);
    lua.BeginDeclaration();
    NamespaceDeclaration* ns = kxbind::CHost::CreateNamespaceDeclaration("order");
    ClassDeclaration<EarlyDerived> derived("Derived");
    derived.Base<LaterBase>();
    ClassDeclaration<LaterBase> base("Base");
    ns->AddClass(derived).AddClass(base);
    lua.RegisterNamespace(ns);
    lua.EndDeclaration();
    const std::string expected =
        "ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for " +
        ClassKey<LaterBase>().Name() + "!";
    EXPECT_NE(Log().find("[lua][3]: " + expected), std::string::npos) << Log();
    EXPECT_TRUE(lua.IsLuaValueDefined("order.Base"));
    EXPECT_TRUE(lua.IsLuaValueDefined("order.Derived"));
}

} // namespace
