#include "script/lua/Lua.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/diag/RepeatedReports.h"
#include "core/files/ContentFile.h"
#include "core/files/FileWatcher.h"
#include "core/text/TextConversion.h"
#include "core/time/ScriptTimeLimit.h"
#include "core/time/TimeManager.h"
#include "script/bind/ChunkNames.h"
#include "script/bind/DebugLibraryGuard.h"
#include "script/bind/LoanFrames.h"
#include "script/bind/LuaPool.h"
#include "script/bind/ProtectedLua.h"
#include "script/bind/ReportText.h"
#include "script/bind/TimeHook.h"
#include "script/bind/Trampoline.h"
#include "script/lua/ScriptExit.h"
#include "script/lua/ScriptFileLoaders.h"
#include "script/lua/ScriptFiles.h"
#include "script/lua/ShellCommands.h"

#include <lfs.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace kx::lua {

namespace {

constexpr int32_t kGcInterval = 1000;
int g_gcStepSize = 5;
uint32_t g_lastGcStep = 0;

// The application clock as the time manager's last update left it.
uint32_t ApplicationMilliseconds() { return static_cast<uint32_t>(kx::core::CTimeManager::Instance().GetTime()); }

CLua::TimeSource g_timeSource = &ApplicationMilliseconds;

std::map<std::string, CLua*>& Registry()
{
    static std::map<std::string, CLua*> registry;
    return registry;
}

// A script fault recurs with its frame, click or focus change: one box for each, then a count in the log.
bool ShowBox(const char* caption, const char* text) { return kx::diag::ShowErrorOnce(caption, text); }

// The registry key of the message handler of chunk runs, made with the libraries: pushing a C function allocates,
// which must not happen outside a protected frame.
const char kTracebackKey = 0;

int OpenLibraries(lua_State* L)
{
    luaL_openlibs(L);
    lua_getglobal(L, "os");
    lua_pushcfunction(L, &OsExecute);
    lua_setfield(L, -2, "execute");
    lua_pop(L, 1);
    InstallExit(L);
    InstallPopen(L);
    InstallFileLoaders(L);
    luaopen_lfs(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kTracebackKey));
    lua_pushcfunction(L, &kxbind::AddTraceback);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

// A collection step runs the finalisers of userdata that scripts made (newproxy), which may raise.
int CollectStep(lua_State* L)
{
    lua_gc(L, LUA_GCSTEP, *static_cast<int*>(lua_touserdata(L, 1)));
    return 0;
}

} // namespace

CLua::CLua(const std::string& id, bool watchFiles) : m_id(id)
{
    if (watchFiles)
        m_watcher = std::make_unique<kx::misc::CFileWatcher>(true, 1000);
    m_lua = GetLuaState();
    if (m_lua) {
        std::string failure;
        if (kxbind::RunProtected(m_lua, &OpenLibraries, nullptr, &failure) != 0)
            KX_LOG("lua", kx::diag::LogError, "can't open the Lua libraries: %s", failure.c_str());
        kxbind::KeepTimeHook(m_lua);
        kxbind::GuardDebugLibrary(m_lua);
        lua_settop(m_lua, 0);
    }
    if (!m_id.empty())
        Registry().emplace(m_id, this); // an id in use keeps its first interpreter
}

CLua::~CLua()
{
    // An interpreter that gave its id to a newer one leaves the newer one registered.
    if (!m_id.empty())
        if (const auto it = Registry().find(m_id); it != Registry().end() && it->second == this)
            Registry().erase(it);
    if (m_lua) {
        // Collection functions of live objects run here, while the class records still exist; what they give up
        // inside a bound call of another state goes with this one.
        const void* state = kxbind::i::StateKey(m_lua);
        lua_close(m_lua);
        kxbind::i::ReleaseHeldOf(state);
        m_lua = nullptr;
    }
    if (m_watcher)
        m_watcher->ClearWatches(true);
    m_watcher.reset();
}

void CLua::TakeId()
{
    if (!m_id.empty())
        Registry()[m_id] = this;
}

CLua* CLua::GetLua(const std::string& id)
{
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

std::vector<std::string> CLua::GetIds()
{
    std::vector<std::string> ids;
    for (const auto& entry : Registry())
        ids.push_back(entry.first);
    return ids;
}

bool CLua::RunLoaded(int status)
{
    if (status == 0 && kx::core::CScriptTimeLimit::IsStopRequested()) {
        lua_pop(m_lua, 1);
        // Not a fault of the script's, nor of the game's: said for the maker who looks for the chunk's work.
        KX_LOG("lua", kx::diag::LogInfo, "a chunk not run: the game is closing");
        return false;
    }
    const CallEpisode episode;
    if (status == 0) {
        if (!PushHost(this)) {
            PopHost();
            lua_pop(m_lua, 1);
            Error("can't run a Lua chunk: more than %d nested hosts", kHostStackDepth);
            return false;
        }
        {
            const kxbind::i::CEngineEntry entry;
            const kxbind::CJumpsAllowed jumps;
            const kx::core::CScriptTimeLimit::Call timed;
            const int chunk = lua_gettop(m_lua);
            lua_pushlightuserdata(m_lua, const_cast<char*>(&kTracebackKey));
            lua_rawget(m_lua, LUA_REGISTRYINDEX);
            lua_insert(m_lua, chunk);
            status = lua_pcall(m_lua, 0, LUA_MULTRET, lua_isfunction(m_lua, chunk) ? chunk : 0);
            lua_remove(m_lua, chunk);
        }
        PopHost();
    }
    if (status == LUA_ERRMEM) {
        lua_pop(m_lua, 1);
        kxbind::NoteOutOfMemory(*this);
        return false;
    }
    if (status != 0 && kx::core::CScriptTimeLimit::IsStopRequested()) {
        // No box: the game is closing and must not wait for one.
        const char* text = lua_type(m_lua, -1) == LUA_TSTRING ? lua_tostring(m_lua, -1) : "";
        KX_LOG("lua", kx::diag::LogInfo, "%s", text);
        lua_pop(m_lua, 1);
        return false;
    }
    if (status != 0) {
        ReportLuaError();
        return false;
    }
    return true;
}

bool CLua::LoadScript(const char* path)
{
    if (!m_lua || !path)
        return false;
    // A path written with "\" is said with the script line that asked (the run below is the engine's own).
    const auto written = kx::core::CContentFile::CPathsWrittenIn::AtScriptPlace(
        kxbind::SpellOutChunkNames(kxbind::i::CallingLocation()));
    const RunScope running(*this);
    bool ran = false;
    std::string bytes;
    if (CScriptFiles::Read(path, bytes)) {
        const int status = LoadTextBuffer(m_lua, bytes.data(), bytes.size(), path);
        // The file's name goes to the log; the one box is Lua's own message, which names the file and the line.
        if (status == LUA_ERRSYNTAX || status == LUA_ERRMEM)
            kx::diag::CLogger::Instance().Log("lua", kx::diag::LogError, "failed to load lua file: %s (%s)", path,
                                              status == LUA_ERRSYNTAX ? "LUA_ERRSYNTAX" : "LUA_ERRMEM");
        ran = RunLoaded(status);
    }
    if (m_watcher)
        m_watcher->WatchFile(kx::misc::ToWide(path));
    return ran;
}

void CLua::LoadLuaScripts(const char* folder)
{
    if (!folder)
        return;
    const RunScope running(*this);
    const std::string prefix(folder);
    for (const std::string& name : CScriptFiles::Enumerate(prefix)) {
        if (name.size() < prefix.size() || name.find('/', prefix.size()) != std::string::npos)
            continue; // only files directly in the folder
        if (name.find(".lua") == std::string::npos)
            continue;
        LoadScript(name.c_str());
    }
}

bool CLua::Run(const std::string& code)
{
    if (!m_lua)
        return false;
    const RunScope running(*this);
    const int status = LoadTextBuffer(m_lua, code.data(), code.size(), code.c_str());
    return RunLoaded(status);
}

bool CLua::RunDescribed(const std::string& code, const std::string& description)
{
    if (!m_lua)
        return false;
    const RunScope running(*this);
    const std::string name = "=" + kxbind::ChunkNameFor(description);
    const int status = LoadTextBuffer(m_lua, code.data(), code.size(), name.c_str());
    return RunLoaded(status);
}

void CLua::CheckFileChanges()
{
    if (!m_watcher || !m_watcher->IsFilesChanged())
        return;
    const RunScope running(*this);
    const std::vector<std::u16string> changed = m_watcher->GetChangedFiles();
    m_watcher->ResetChanges();
    for (const std::u16string& path : changed)
        LoadScript(kx::misc::ToAnsi(path).c_str());
}

uint64_t CLua::FileLooks() const { return m_watcher ? m_watcher->LookCount() : 0; }

void CLua::Error(const char* format, ...)
{
    static char text[65536];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    kxbind::i::AddPlace(GetCallingState(), text, sizeof text);
    // A described chunk's name in the report becomes its description.
    std::snprintf(text, sizeof text, "%s", kxbind::SpellOutChunkNames(text).c_str());
    if (!TakeFirstReport()) {
        static constexpr const char* kFollows = "\n(follows an earlier error of the same call: logged only)";
        std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), "%s", kFollows);
        if (kx::diag::AdmitReport("lua", text))
            kx::diag::CLogger::Instance().Write("lua", kx::diag::LogError, text);
        return;
    }
    if (ShowBox(kErrorCaption, text))
        kx::diag::CLogger::Instance().Write("lua", kx::diag::LogError, text);
}

void CLua::ErrorOncePerKey(const std::string& key, std::string (*text)(void*), void* context)
{
    if (kx::diag::AdmitReport("lua", key))
        Error("%s", text(context).c_str());
}

void CLua::ReportLuaError()
{
    if (!m_lua || lua_gettop(m_lua) == 0)
        return;
    // Read without converting: converting a number in place would allocate outside a protected frame. The message
    // handler has made a text of every other value; without it, the value is named by its type.
    const int type = lua_type(m_lua, -1);
    char described[64];
    const char* message = described;
    if (type == LUA_TSTRING)
        message = lua_tostring(m_lua, -1);
    else if (type == LUA_TNUMBER)
        std::snprintf(described, sizeof described, "%.14g", lua_tonumber(m_lua, -1));
    else
        std::snprintf(described, sizeof described, "(error object is a %s value)", lua_typename(m_lua, type));
    Error("%s", message);
    lua_pop(m_lua, 1);
}

void CLua::UpdateGarbageCollection()
{
    const uint32_t now = g_timeSource();
    if (static_cast<int32_t>(now - g_lastGcStep) <= kGcInterval)
        return;
    g_lastGcStep = now;
    for (auto& [id, lua] : Registry()) {
        if (!lua->m_lua)
            continue;
        std::string failure;
        const int status = kxbind::RunProtected(lua->m_lua, &CollectStep, &g_gcStepSize, &failure);
        if (status == LUA_ERRMEM)
            kxbind::NoteOutOfMemory(*lua);
        else if (status != 0)
            lua->Error("%s", failure.empty() ? "a finaliser raised an error that is not text" : failure.c_str());
    }
}

void CLua::SetGarbageCollectionStep(int size) { g_gcStepSize = size; }

void CLua::SetTimeSource(TimeSource source) { g_timeSource = source ? source : &ApplicationMilliseconds; }

} // namespace kx::lua
