#include "script/host/TimeLimit.h"

#include "core/diag/Logger.h"
#include "core/time/ScriptTimeLimit.h"
#include "script/host/ChunkNames.h"
#include "script/host/ProtectedLua.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kxbind {

namespace {

using kx::core::CScriptTimeLimit;

// Where the running outermost call was stopped past its limit: written by the hook, which jumps, so plain.
struct TimeOutNote {
    bool timedOut = false;
    char where[256] = {};
};
TimeOutNote g_timeOut;

struct EntryPointRecord {
    const CHost* host;
    std::string name;
    int inARow = 0;
    int total = 0;
    bool skipped = false;
};
// Only entry points that have timed out: empty in a game whose scripts all end in time.
std::vector<EntryPointRecord> g_entryPoints;

EntryPointRecord* FindEntryPoint(const CHost& host, const char* name)
{
    for (EntryPointRecord& record : g_entryPoints)
        if (record.host == &host && record.name == name)
            return &record;
    return nullptr;
}

// Raises with a plain char buffer only: lua_error jumps over this frame.
void TimeHook(lua_State* L, lua_Debug* ar)
{
    if (!CScriptTimeLimit::IsOver()) {
        if (lua_gethookcount(L) != kTimeLimitCount)
            lua_sethook(L, &TimeHook, LUA_MASKCOUNT, kTimeLimitCount);
        return;
    }
    lua_sethook(L, &TimeHook, LUA_MASKCOUNT, 1);
    lua_getinfo(L, "Sl", ar);
    char text[512];
    if (CScriptTimeLimit::IsStopRequested()) {
        std::snprintf(text, sizeof text, "script stopped: the game is closing (at %s:%d)", ar->short_src,
                      ar->currentline);
    } else {
        std::snprintf(text, sizeof text, "script ran longer than %g s: stopped at %s:%d",
                      double(CScriptTimeLimit::GetLimitMilliseconds()) / 1000.0, ar->short_src, ar->currentline);
        // Where the loop was, not where a pcall of the script let it run one more instruction.
        if (!g_timeOut.timedOut) {
            g_timeOut.timedOut = true;
            std::snprintf(g_timeOut.where, sizeof g_timeOut.where, "%s:%d", ar->short_src, ar->currentline);
        }
    }
    lua_pushstring(L, text);
    lua_error(L);
}

int RefuseSetHook(lua_State* L)
{
    return luaL_error(L, "debug.sethook is not available: the engine's time limit of scripts uses the hook");
}

// An error raised by the hook calls xpcall's handler from inside the hook, where Lua runs no hooks: a handler that
// looped would never be stopped. Past the limit the error value goes on as it is, without the handler.
int HandlerUnlessOver(lua_State* L)
{
    if (CScriptTimeLimit::IsOver())
        return lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// xpcall(f, handler), with the handler wrapped; the library's own xpcall is the upvalue.
int GuardedXpcall(lua_State* L)
{
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, &HandlerUnlessOver, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, LUA_MULTRET);
    return lua_gettop(L);
}

int GuardLibraries(lua_State* L)
{
    lua_getglobal(L, "xpcall");
    if (lua_isfunction(L, -1)) {
        lua_pushcclosure(L, &GuardedXpcall, 1);
        lua_setglobal(L, "xpcall");
    }
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1))
        return 0;
    lua_pushcfunction(L, &RefuseSetHook);
    lua_setfield(L, -2, "sethook");
    return 0;
}

} // namespace

void WatchScriptTime(lua_State* L)
{
    if (L)
        lua_sethook(L, &TimeHook, LUA_MASKCOUNT, kTimeLimitCount);
}

void KeepTimeHook(lua_State* L)
{
    if (L)
        RunProtected(L, &GuardLibraries, nullptr);
}

CEntryPointCall::CEntryPointCall(const CHost& host, const char* name)
    : m_host(host), m_name(name ? name : ""), m_outermost(!CScriptTimeLimit::IsCallRunning()), m_skipped(false)
{
    if (!g_entryPoints.empty())
        if (const EntryPointRecord* record = FindEntryPoint(host, m_name))
            m_skipped = record->skipped;
    if (m_outermost && !m_skipped)
        g_timeOut.timedOut = false;
}

CEntryPointCall::~CEntryPointCall()
{
    if (!m_outermost || m_skipped)
        return;
    const bool timedOut = std::exchange(g_timeOut.timedOut, false);
    EntryPointRecord* record = g_entryPoints.empty() ? nullptr : FindEntryPoint(m_host, m_name);
    if (!timedOut) {
        if (record)
            record->inARow = 0;
        return;
    }
    try {
        if (!record)
            record = &g_entryPoints.emplace_back(EntryPointRecord{&m_host, m_name});
        ++record->inARow;
        ++record->total;
        // A quest file's script runs under a short name: the line names the object whose script it is.
        const std::string where = kx::lua::SpellOutChunkNames(g_timeOut.where);
        KX_LOG("lua", kx::diag::LogWarning,
               "%s ran past the time limit of %g s (stopped at %s): %d time-out%s in a row, %d in this run", m_name,
               double(CScriptTimeLimit::GetLimitMilliseconds()) / 1000.0, where.c_str(), record->inARow,
               record->inARow == 1 ? "" : "s", record->total);
        if (record->inARow >= kTimeOutsInARow) {
            record->skipped = true;
            KX_LOG("lua", kx::diag::LogError,
                   "%s is no longer called: it ran past the time limit %d times in a row (stopped at %s)", m_name,
                   record->inARow, where.c_str());
        }
    } catch (...) {
        // Counting is not worth an exception out of a destructor.
    }
}

void ForgetEntryPoints(const CHost& host)
{
    std::erase_if(g_entryPoints, [&](const EntryPointRecord& record) { return record.host == &host; });
}

} // namespace kxbind
