/*
 * Binds a window's or widget's events to functions in a Lua table and remembers per event whether
 * the function is there. Setting the host or the table resets that memory, so the next Find for an
 * event composes the dotted name, asks the host once and stores the result. Later calls answer
 * from the cache byte while the host lives. A separate check warns about a declared table that
 * cannot be found.
 */
#include "gui/LuaHandlers.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/text/ClosestName.h"
#include "script/bind/ProtectedLua.h"
#include "script/lua/Lua.h"

#include <string_view>
#include <vector>

namespace kx::gui {

// Indexed by Event, so the order must follow the enum; the draw and update entries are named
// "DoDraw" and "DoUpdate".
const char* const CLuaHandlers::EventNames[EventCount] = {
    "OnChar",        "OnKeyDown",    "OnKeyUp",       "OnMouseMove", "OnMouseDown", "OnMouseUp",
    "OnDoubleClick", "OnMouseWheel", "OnChildAction", "DoDraw",      "DoUpdate",
};

void CLuaHandlers::SetHost(lua::CLua* host)
{
    m_host = host;
    ClearCache();
}

lua::CLua* CLuaHandlers::GetHost() const { return m_host.Get(); }

void CLuaHandlers::SetTable(const std::string& table)
{
    m_table = table;
    ClearCache();
}

void CLuaHandlers::ReportMissingTable(const std::string& declaredAt, const std::string& luaState,
                                      const char* when) const
{
    if (m_table.empty() || declaredAt.empty())
        return;
    lua::CLua* host = GetHost();
    if (host && host->IsLuaValueDefined(m_table))
        return;
    // Asked only after the table proved missing, so a table that exists does not use up its one
    // report.
    if (!diag::AdmitReport("gui", declaredAt + "|lua_overload_table|" + m_table, diag::Repeats::Silent))
        return;
    if (!host) {
        const std::vector<std::string> states = lua::CLua::GetIds();
        // The result is a view, so the strings it was chosen from stay in a local until the line
        // is logged; it is printed by length.
        const std::string_view closest =
            misc::ClosestName(luaState, std::vector<std::string_view>(states.begin(), states.end()));
        KX_LOG("gui", diag::LogWarning, "%s: handler table \"%s\": no Lua state \"%s\" (lua=) %s%s%.*s%s",
               declaredAt.c_str(), m_table.c_str(), luaState.c_str(), when, closest.empty() ? "" : " (closest: \"",
               int(closest.size()), closest.data(), closest.empty() ? "" : "\")");
        return;
    }
    const std::vector<std::string> tables = kxbind::GlobalTableNames(*host);
    const std::string_view closest =
        misc::ClosestName(m_table, std::vector<std::string_view>(tables.begin(), tables.end()));
    KX_LOG("gui", diag::LogWarning,
           "%s: handler table \"%s\" (lua_overload_table) does not exist in Lua state \"%s\" %s%s%.*s%s",
           declaredAt.c_str(), m_table.c_str(), luaState.c_str(), when, closest.empty() ? "" : " (closest: \"",
           int(closest.size()), closest.data(), closest.empty() ? "" : "\")");
}

void CLuaHandlers::ClearCache()
{
    for (int8_t& byte : m_cache)
        byte = 0;
}

std::string CLuaHandlers::FullName(const char* name) const
{
    if (!m_host || m_table.empty())
        return {};
    // Composed without a fixed buffer, so a long dotted table name is never cut.
    return m_table + "." + name;
}

const char* CLuaHandlers::Find(Event event)
{
    if (!m_host || m_table.empty() || m_cache[event] < 0)
        return nullptr;
    // Only an unknown event reaches the host: table "menu" and EventChar give "menu.OnChar". An
    // absent handler stays absent until ClearCache, even if a script defines it later. The
    // returned pointer belongs to m_names and is overwritten by a lookup after a reset.
    if (m_cache[event] == 0) {
        m_names[event] = FullName(EventNames[event]);
        m_cache[event] = m_host->IsLuaValueDefined(m_names[event]) ? 1 : -1;
        if (m_cache[event] < 0)
            return nullptr;
    }
    return m_names[event].c_str();
}

} // namespace kx::gui
