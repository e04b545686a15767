// kxtest <suite.lua> [game folder]: runs every test() case of a Lua suite and prints "N passed, N failed".
// With a game folder the framework starts there: its "game.xml", its sound and its texture declarations.
// A case fails when it raises, when it leaves a binding report it did not take, or when the Lua
// stack of the host is not as it was before the case.
// Each run keeps its files in a folder of its own in the temporary directory (its log, the per-user folder, the
// folder the suite may write into, the player's saves and the sound heard; runs of one suite side by side share
// nothing), removed after a pass and kept, named on standard error, after a failure.
//   KXTEST_SAVES=1           the player's data opened as the game opens it, in a new saves folder of the run
//   KXTEST_SAVES=<folder>    ... in that folder as it stands (what an earlier start left there)
//   KXTEST_RESTART=<suite>   once the suite has passed, that suite runs in a new kxtest on the saves folder this
//                            one left, as the game starts again
//   KXTEST_SOUND=wave        the sound goes to OpenAL Soft's wave-file writer; the suite finds the file's path in
//                            KXTEST_WAVE

#include "bindings/Bindings.h"
#include "core/Application.h"
#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"
#include "core/time/ScriptTimeLimit.h"
#include "game/player/PlayerData.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "script/bind/ScriptPaths.h"
#include "script/lua/FrameworkBinder.h"
#include "sound/AudioManager.h"
#include "sound/SoundDeclarations.h"
#include "tests/harness/TestLua.h"
#include "tests/sound/WaveCapture.h"
#include "tests/support/core/FakeSystemIntegration.h"
#include "tests/support/core/RecordingRenderer.h"
#include "tests/support/core/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

kx::test::CTestLua* g_lua = nullptr;
// Set once the run has failed: its files stay.
bool g_runFailed = false;

// The suites' test API, written once.
const char kTestApi[] = R"lua(
local cases = {}
__kxtest_cases = cases
function test(name, fn) cases[#cases + 1] = { name = name, fn = fn } end
local function show(v) if type(v) == "string" then return string.format("%q", v) end return tostring(v) end
function expect_eq(actual, expected, what)
  if actual ~= expected then
    error((what and (what .. ": ") or "") .. "expected " .. show(expected) .. ", got " .. show(actual), 2)
  end
end
function expect_true(v, what) if not v then error((what or "condition") .. " is not true", 2) end end
function expect_false(v, what) if v then error((what or "condition") .. " is not false", 2) end end
-- A Lua error raised by fn whose message contains the plain text pattern.
function expect_error(fn, pattern)
  local ok, message = pcall(fn)
  if ok then error("expected an error", 2) end
  if pattern and not string.find(tostring(message), pattern, 1, true) then
    error("error " .. show(message) .. " does not contain " .. show(pattern), 2)
  end
end
-- A repeatable generator for the random suites: pick(n) gives 1 .. n. The high bits of the state are used,
-- the low ones of this generator repeat quickly.
function random_picker(seed)
  local state = seed
  return function(n)
    state = (state * 1103515245 + 12345) % 2147483648
    return math.floor(state / 65536) % n + 1
  end
end
-- The whole content of a file, nil when it cannot be read (the suite's log is at __kxtest_log).
function read_file(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local s = f:read("*a")
  f:close()
  return s
end
-- The binding reports since the last call (the host shows them and carries on).
function take_reports() return __kxtest_take_reports() end
-- A report without the lines that say where it was made ("Class: ...", "Called from <file>:<line>."), which
-- expect_report leaves out of its comparison (script_reports.lua checks them).
function report_core(text)
  return (text:gsub("Class: [^\n]*\n", ""):gsub("Called from [^\n]*\n$", ""):gsub("\nCalled from [^\n]*$", ""))
end
-- Runs fn, which must leave exactly one report equal to text (less where it was made); a reported call yields no
-- values (fn returns what the reporting call returned).
function expect_report(text, fn)
  take_reports()
  local n = select("#", fn())
  local got = take_reports()
  if #got ~= 1 or report_core(got[1]) ~= text then
    error("expected the report " .. show(text) .. ", got " .. #got .. ": " .. show(got[1]), 2)
  end
  if n ~= 0 then error("a reported call yielded " .. n .. " values", 2) end
end
-- A call refused by overload resolution: one no-match report for call whose candidates begin with the line
-- signature, and no values.
function expect_refused(call, signature, fn)
  take_reports()
  local n = select("#", fn())
  local got = take_reports()
  if #got ~= 1 then error(call .. ": expected one report, got " .. #got, 2) end
  local head = "Can't match method to call '" .. call .. "', candidates are:\n" .. signature .. "\n"
  if got[1]:sub(1, #head) ~= head then error(call .. ": expected " .. show(head) .. ", got " .. show(got[1]), 2) end
  if n ~= 0 then error(call .. ": a refused call yielded " .. n .. " values", 2) end
end
-- The same text as each kind of value a script may give a string parameter: { kind name, value } rows.
function string_kinds(text)
  return {
    { "Lua string", text },
    { "std.string", std.string(text) },
    { "std.wstring", std.wstring(text) },
    { "kx.StringA88", kx.StringA88(text) },
  }
end
-- A table of cases: { expression, expected } or { expression, error = "prefix" }. The expression is
-- Lua source evaluated in the globals, or a function; a case with error expects a binding report (or
-- a raised error) that starts with the prefix.
function expect_rows(rows)
  for i, row in ipairs(rows) do
    local fn, label = row[1], row.name or row[1]
    if type(fn) == "string" then
      local compiled, problem = loadstring("return " .. fn, fn)
      if not compiled then error("case " .. i .. " does not compile: " .. problem, 2) end
      fn = compiled
    end
    label = type(label) == "string" and label or ("case " .. i)
    __kxtest_take_reports()
    local ok, got = pcall(fn)
    local failure = __kxtest_take_reports()[1] or (not ok and tostring(got)) or nil
    if row.error then
      if not failure or failure:sub(1, #row.error) ~= row.error then
        error(label .. ": expected an error starting " .. show(row.error) .. ", got " .. show(failure or got), 2)
      end
    elseif failure then
      error(label .. ": " .. failure, 2)
    elseif got ~= row[2] then
      error(label .. ": expected " .. show(row[2]) .. ", got " .. show(got), 2)
    end
  end
end
)lua";

int TakeReports(lua_State* L)
{
    lua_newtable(L);
    int i = 0;
    for (const std::string& report : g_lua->reports) {
        lua_pushlstring(L, report.data(), report.size());
        lua_rawseti(L, -2, ++i);
    }
    g_lua->reports.clear();
    return 1;
}

// The next start of the game on the saves the run left: the suite in a new process, with the same game folder (the
// working directory). Its status is the run's.
int Restart(const char* suite, const std::filesystem::path& saves)
{
    setenv("KXTEST_SAVES", saves.c_str(), 1);
    unsetenv("KXTEST_RESTART");
    std::fflush(stdout);
    std::string self = "/proc/self/exe", path = suite, game = ".";
    char* const arguments[] = {self.data(), path.data(), game.data(), nullptr};
    pid_t child = 0;
    int status = 0;
    if (::posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environ) != 0 ||
        ::waitpid(child, &status, 0) != child) {
        std::fprintf(stderr, "kxtest: the restart on %s did not start\n", suite);
        return 2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: kxtest <suite.lua> [game folder]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return Usage();
    const std::filesystem::path suite = std::filesystem::absolute(argv[1]);
    if (argc == 3) {
        std::error_code failed;
        std::filesystem::current_path(argv[2], failed);
        if (failed) {
            std::fprintf(stderr, "kxtest: no game folder %s\n", argv[2]);
            return 2;
        }
    }
    kx::test::g_testFailed = [] { return g_runFailed; };
    // Made before everything that writes into it and removed after it has gone.
    const kx::test::CScratchFolder run{kx::test::CScratchFolder::Stay, "kxtest_" + suite.stem().string()};
    const std::filesystem::path log = run / "log.kxlog";
    const std::filesystem::path data = run / "data";
    const std::filesystem::path scratch = run / "files";
    const std::filesystem::path savesOfRun = run / "saves";
    std::filesystem::create_directory(data);
    std::filesystem::create_directory(scratch);
    // Before any sound device opens: the library reads where its output goes once.
    std::optional<kx::test::CWaveCapture> wave;
    if (const char* sound = std::getenv("KXTEST_SOUND"); sound && std::string(sound) == "wave") {
        wave.emplace("kxtest_wave");
        setenv("KXTEST_WAVE", wave->File().c_str(), 1);
    }
    kx::diag::CLogger::Instance().Open(log);
    kx::diag::Supress(true);
    // A suite's long random runs go through engine calls into Lua, and a sanitizer build on a loaded machine runs them
    // many times slower than a game's frame: the scripts' time limit has its own tests (TimeLimitTest).
    kx::core::CScriptTimeLimit::SetLimitMilliseconds(0);
    // The framework application the game runs (scripts reach it as kx.core.g_Application), without a
    // window; its per-user folder goes to the run's folder.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Outlives the application, which may reach it while it goes.
    kx::test::CFakeSystemIntegration system;
    // A suite without a game folder still names its game, for an application without both names has no folder.
    if (argc == 2) {
        const std::string named = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<game><settings company=\"kxtest\" "
                                  "product=\"" +
                                  suite.stem().string() + "\"/></game>";
        kx::core::CSettings::SetContentReader([named](const std::string& path, std::string& bytes) {
            if (path != "game.xml")
                return false;
            bytes = named;
            return true;
        });
    }
    kx::core::CApplication application(std::make_unique<kx::test::CRecordingRenderer>(), nullptr);
    kx::core::CSettings::SetContentReader(nullptr);
    kx::diag::CLogger::Instance().Open(log);
    if (argc == 3) {
        kx::core::CSoundDeclarations sounds;
        if (sounds.Load())
            kx::core::CAudioManager::Instance().RegisterSounds(sounds);
        // The game folder's textures, as the game declares them at start-up (quest objects are hit by their alpha).
        kx::core::CTextureDeclarations& textures = kx::core::CTextureDeclarations::Instance();
        textures.LoadBindump();
        kx::core::CTextureManager::Instance().BuildTextureInfo(textures);
    }

    // Suites of the player's data get a saves folder, opened as the game opens it: a new one of the run's, or the one
    // an earlier start left (a restart). The options' screen mode goes to a window without a display.
    if (const char* saves = std::getenv("KXTEST_SAVES")) {
        application.SetSystemIntegration(&system);
        game::OpenPlayerData(std::string(saves) == "1" ? savesOfRun : std::filesystem::path(saves), 1024, 768);
    }

    kx::test::CTestLua lua;
    g_lua = &lua;
    lua_State* L = lua.GetLuaState();
    // The script API the game publishes (the framework's areas, then the game's), then the probe classes of the
    // binding's own suites.
    kx::bindings::InstallAreaBinders();
    kx::lua::BindKX(lua);
    kx::bindings::BindGameTables(lua);
    kx::test::BindProbe(lua);
    lifetimes::Bind(lua);
    lua_register(L, "__kxtest_take_reports", &TakeReports);
    kx::test::BindGuiDriver(lua);
    kx::test::BindDeclarations(lua);
    // A fresh folder the suite may write files into (script file calls may use it), and the log it may read.
    kxbind::AddScriptFileRoot(scratch);
    lua_pushstring(L, scratch.c_str());
    lua_setglobal(L, "__kxtest_scratch");
    lua_pushstring(L, log.string().c_str());
    lua_setglobal(L, "__kxtest_log");
    if (!lua.Run(kTestApi)) {
        std::fprintf(stderr, "kxtest: the test API did not load\n");
        g_runFailed = true;
        return 2;
    }
    lua_settop(L, 0);
    lua.reports.clear();
    lua.LoadScript(suite.string().c_str());
    lua_settop(L, 0);
    if (!lua.reports.empty()) {
        std::printf("0 passed, 1 failed\n  [load] %s\n", lua.reports.front().c_str());
        g_runFailed = true;
        return 1;
    }

    int passed = 0, failed = 0;
    lua_getglobal(L, "__kxtest_cases");
    const int cases = lua_gettop(L);
    const int count = static_cast<int>(lua_objlen(L, cases));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, cases, i);
        lua_getfield(L, -1, "name");
        const std::string name = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        lua_getfield(L, -1, "fn");
        lua_remove(L, -2);
        const int before = lua_gettop(L) - 1;
        kxbind::CHost::PushHost(&lua);
        const int status = lua_pcall(L, 0, 0, 0);
        kxbind::CHost::PopHost();
        std::string failure;
        if (status != 0) {
            failure = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error without a message";
            lua_pop(L, 1);
        } else if (!lua.reports.empty()) {
            failure = "unexpected report: " + lua.reports.front();
        }
        if (lua_gettop(L) != before) {
            failure += " (Lua stack height changed by " + std::to_string(lua_gettop(L) - before) + ")";
            lua_settop(L, before);
        }
        lua.reports.clear();
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (failure.empty()) {
            ++passed;
        } else {
            ++failed;
            std::printf("  FAILED %s: %s\n", name.c_str(), failure.c_str());
        }
    }
    lua_settop(L, 0);
    lifetimes::DropAll();
    // The streaming thread ends and the device closes before the process does.
    kx::core::CAudioManager::DestroyInstance();
    std::printf("%d passed, %d failed\n", passed, failed);
    g_runFailed = failed != 0 || count == 0;
    if (const char* next = std::getenv("KXTEST_RESTART"); next && !g_runFailed)
        g_runFailed = Restart(next, savesOfRun) != 0;
    return g_runFailed ? 1 : 0;
}
