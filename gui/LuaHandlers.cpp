#include "gui/LuaHandlers.h"

#include "script/Lua.h"

namespace kx::gui {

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
    if (m_cache[event] == 0) {
        m_names[event] = FullName(EventNames[event]);
        m_cache[event] = m_host->IsLuaValueDefined(m_names[event]) ? 1 : -1;
        if (m_cache[event] < 0)
            return nullptr;
    }
    return m_names[event].c_str();
}

} // namespace kx::gui
