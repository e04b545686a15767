#include "script/lua/ScriptExit.h"

#include "core/time/ScriptTimeLimit.h"
#include "script/bind/ChunkNames.h"
#include "script/bind/ReportText.h"
#include "script/bind/TimeHook.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kx::lua {

namespace {

ExitHandler g_handler = nullptr;
void* g_context = nullptr;

enum class Exit { Refused, Stopping, Noted };

// Everything of C++ runs here, in a frame that has ended before the error is raised: lua_error jumps.
Exit AskToExit(lua_State* L, int status, char (&text)[512]) noexcept
{
    try {
        // Past the C functions between (pcall(os.exit, 3)) to the script's line; a quest file's script by its thing.
        const std::string where = kxbind::SpellOutChunkNames(kxbind::i::NearestScriptLocation(L));
        const char* at = where.empty() ? "" : " at ";
        if (!g_handler) {
            std::snprintf(text, sizeof text, "os.exit(%d)%s%s: no game runs here to end", status, at, where.c_str());
            return Exit::Refused;
        }
        if (!g_handler(g_context, status, where))
            return Exit::Noted;
        // The words of a script that a request to end the game stopped: no box, an information line.
        std::snprintf(text, sizeof text, "script stopped: the game is closing (os.exit(%d)%s%s)", status, at,
                      where.c_str());
        return Exit::Stopping;
    } catch (...) {
        std::snprintf(text, sizeof text, "os.exit(%d): not enough memory to end the game", status);
        return Exit::Refused;
    }
}

// After a protected call that failed: while the game is closing the error goes on as it was, whoever caught it.
void PassStopOn(lua_State* L, int status)
{
    if (status != 0 && kx::core::CScriptTimeLimit::IsStopRequested())
        lua_error(L);
}

int FinalPcall(lua_State* L)
{
    luaL_checkany(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    PassStopOn(L, status);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// The handler runs under the time hook's rule (kxbind::HandlerUnlessOver): not past the limit, so not for a stop.
int FinalXpcall(lua_State* L)
{
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, &kxbind::HandlerUnlessOver, 1);
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    PassStopOn(L, status);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// What coroutine.status says of co, seen from L.
const char* CoroutineStatus(lua_State* L, lua_State* co)
{
    if (L == co)
        return "running";
    if (lua_status(co) == LUA_YIELD)
        return "suspended";
    if (lua_status(co) != 0)
        return "dead";
    lua_Debug ar;
    if (lua_getstack(co, 0, &ar) > 0)
        return "normal";
    return lua_gettop(co) == 0 ? "dead" : "suspended";
}

// Lua 5.1's resume: true and what the coroutine yielded or returned, or false and its error.
int FinalResume(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int arguments = lua_gettop(L) - 1;
    if (!lua_checkstack(co, arguments))
        return luaL_error(L, "too many arguments to resume");
    const char* state = CoroutineStatus(L, co);
    if (std::string_view(state) != "suspended") {
        lua_pushboolean(L, 0);
        lua_pushfstring(L, "cannot resume %s coroutine", state);
        return 2;
    }
    lua_xmove(L, co, arguments);
    lua_setlevel(L, co);
    const int status = lua_resume(co, arguments);
    if (status != 0 && status != LUA_YIELD) {
        lua_xmove(co, L, 1);
        PassStopOn(L, status);
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    const int results = lua_gettop(co);
    if (!lua_checkstack(L, results + 1))
        return luaL_error(L, "too many results to resume");
    lua_pushboolean(L, 1);
    lua_xmove(co, L, results);
    return results + 1;
}

void SetField(lua_State* L, const char* table, const char* name, lua_CFunction function)
{
    lua_getglobal(L, table);
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace

void SetExitHandler(ExitHandler handler, void* context)
{
    g_handler = handler;
    g_context = context;
}

int OsExit(lua_State* L)
{
    // What the process ends with: exit() keeps the low eight bits.
    const int status = static_cast<int>(luaL_optinteger(L, 1, EXIT_SUCCESS)) & 0xFF;
    char text[512];
    const Exit exit = AskToExit(L, status, text);
    if (exit == Exit::Noted)
        return 0;
    // The caller's own thread stops at its next instruction should anything swallow the error on its way out; the
    // threads of the bound calls around stop as the engine's calls back into the scripts end (CHost::RunScope).
    if (exit == Exit::Stopping)
        kxbind::StopAtNextInstruction(L);
    lua_pushstring(L, text);
    return lua_error(L);
}

void InstallExit(lua_State* L)
{
    SetField(L, "os", "exit", &OsExit);
    lua_pushcfunction(L, &FinalPcall);
    lua_setglobal(L, "pcall");
    lua_pushcfunction(L, &FinalXpcall);
    lua_setglobal(L, "xpcall");
    SetField(L, "coroutine", "resume", &FinalResume);
}

} // namespace kx::lua
