#include "script/bind/Trampoline.h"

#include "core/diag/Logger.h"
#include "script/bind/ClassArgs.h"
#include "script/bind/ReportText.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace kxbind::i {

BoundCalls g_boundCalls;

namespace {
// One pending text is enough: it is raised before any other bound code can run.
char g_pending[4096];

void SetPending(const char* text) { std::snprintf(g_pending, sizeof g_pending, "%s", text); }

// An object given up while a bound call ran, and the state whose value owned it.
struct Held {
    void (*deleter)(void*);
    void* object;
    const void* state;
};
std::vector<Held> g_held;

} // namespace

LuaError::LuaError(const char* text) { std::snprintf(m_text, sizeof m_text, "%s", text ? text : ""); }

CEngineEntry::CEngineEntry() : m_depth(g_boundCalls.depth) {}

CEngineEntry::~CEngineEntry()
{
    if (g_boundCalls.depth == m_depth)
        return;
    KX_LOG("lua", kx::diag::LogError,
           "%d bound call(s) still counted after the engine's call into the scripts (a body raised past its "
           "trampoline): the count is put back to %d",
           g_boundCalls.depth - m_depth, m_depth);
    g_boundCalls.depth = m_depth;
    if (m_depth == 0 && g_boundCalls.held)
        ReleaseHeld();
}

void ReleaseOwned(lua_State* L, void (*deleter)(void*), void* object) noexcept
{
    if (g_boundCalls.depth == 0) {
        deleter(object);
        return;
    }
    try {
        g_held.push_back({deleter, object, StateKey(L)});
        g_boundCalls.held = true;
    } catch (...) {
        // No room to keep it for later: kept for good, which no call can be hurt by.
    }
}

void ReleaseHeld() noexcept
{
    // A destructor may call into the scripts and back out: what is given up then waits in a list of its own and is
    // deleted when that call returns, or in the next round here.
    while (!g_held.empty()) {
        std::vector<Held> batch;
        batch.swap(g_held);
        g_boundCalls.held = false;
        for (const Held& h : batch)
            h.deleter(h.object);
    }
}

// The registry, one table for a state and every thread of it.
const void* StateKey(lua_State* L) { return lua_topointer(L, LUA_REGISTRYINDEX); }

void ReleaseHeldOf(const void* state) noexcept
{
    // One at a time, by index: a destructor may add to the list, or call into another state and back out.
    for (size_t i = 0; i < g_held.size();) {
        if (g_held[i].state != state) {
            ++i;
            continue;
        }
        const Held h = g_held[i];
        g_held.erase(g_held.begin() + static_cast<std::ptrdiff_t>(i));
        h.deleter(h.object);
    }
    g_boundCalls.held = !g_held.empty();
}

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
    kxbind::g_luaLoans.refuseNext = true;
    lua_newuserdata(L, 0);
    // Reached only for a state that does not allocate from the pool (its loans were another state's).
    kxbind::g_luaLoans.refuseNext = false;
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
