#include "script/lua/ScriptExit.h"

#include "script/bind/ReportText.h"

#include <cstdio>
#include <cstdlib>

namespace kx::lua {

namespace {

ExitHandler g_handler = nullptr;
void* g_context = nullptr;

enum class Exit { Refused, Stopping, Noted };

// Everything of C++ runs here, in a frame that has ended before the error is raised: lua_error jumps.
Exit AskToExit(lua_State* L, int status, char (&text)[512]) noexcept
{
    try {
        const std::string where = kxbind::i::ScriptLocation(L);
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
    if (AskToExit(L, status, text) == Exit::Noted)
        return 0;
    lua_pushstring(L, text);
    return lua_error(L);
}

} // namespace kx::lua
