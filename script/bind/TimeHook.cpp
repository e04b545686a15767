#include "script/bind/TimeHook.h"

#include "core/time/ScriptTimeLimit.h"
#include "script/bind/ProtectedLua.h"

#include <cstdio>

namespace kxbind {

namespace {

using kx::core::CScriptTimeLimit;

// Where the running outermost call was stopped past its limit: written by the hook, which jumps, so plain.
struct TimeOutNote {
    bool timedOut = false;
    char where[256] = {};
};
TimeOutNote g_timeOut;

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

} // namespace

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

namespace {

int GuardLibraries(lua_State* L)
{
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

void StopAtNextInstruction(lua_State* L)
{
    if (L)
        lua_sethook(L, &TimeHook, LUA_MASKCOUNT, 1);
}

void StopIfClosing(lua_State* L)
{
    if (L && CScriptTimeLimit::IsStopRequested())
        StopAtNextInstruction(L);
}

void StopIfOver(lua_State* L)
{
    if (CScriptTimeLimit::IsOver())
        StopAtNextInstruction(L);
}

void KeepTimeHook(lua_State* L)
{
    if (L)
        RunProtected(L, &GuardLibraries, nullptr);
}

const char* TakeTimeOut()
{
    if (!g_timeOut.timedOut)
        return nullptr;
    g_timeOut.timedOut = false;
    return g_timeOut.where;
}

void ForgetTimeOut() { g_timeOut.timedOut = false; }

} // namespace kxbind
