#include "script/host/Guard.h"

#include "script/host/ClassArgs.h"
#include "script/host/ReportText.h"

#include <cstdio>
#include <cstring>

namespace kxbind::i {

namespace {
// One pending text is enough: it is raised before any other bound code can run.
char g_pending[4096];

void SetPending(const char* text) { std::snprintf(g_pending, sizeof g_pending, "%s", text); }
} // namespace

LuaError::LuaError(const char* text) { std::snprintf(m_text, sizeof m_text, "%s", text ? text : ""); }

int GuardedCall(lua_State* L, lua_CFunction body) noexcept
{
    try {
        return body(L);
    } catch (...) {
        return HandleCurrentException();
    }
}

int HandleCurrentException() noexcept
{
    try {
        throw;
    } catch (const CallAborted&) {
        return 0; // the host's report already ran and returned: the call yields nothing
    } catch (const LuaError& e) {
        SetPending(e.what());
    } catch (const std::exception& e) {
        std::snprintf(g_pending, sizeof g_pending, "C++ exception: %s", e.what());
    } catch (...) {
        SetPending("C++ exception of unknown type");
    }
    return -1;
}

int RaiseOutOfMemory(lua_State* L)
{
    // An allocation the pool refuses: Lua raises exactly what a full pool raises anywhere else.
    kx::lua::g_luaLoans.refuseNext = true;
    lua_newuserdata(L, 0);
    // Reached only for a state that does not allocate from the pool (its loans were another state's).
    kx::lua::g_luaLoans.refuseNext = false;
    lua_pushliteral(L, "not enough memory");
    return lua_error(L);
}

int RaisePending(lua_State* L)
{
    // A C++ exception's text says nothing of where the script made the call. Added in a call of its own: no C++
    // object may be alive here when lua_error jumps.
    AddPlace(L, g_pending, sizeof g_pending);
    lua_pushstring(L, g_pending);
    return lua_error(L);
}

} // namespace kxbind::i
