#pragma once
// The Lua handler table of a window or a Lua widget: the host whose globals hold it, the table's (dotted)
// name, and per event kind whether the table has that handler, looked up once and kept until the table or
// the host changes. A missing handler then costs one byte test.

#include "core/lifetime/LivePtr.h"

#include <cstdint>
#include <string>

namespace kx::lua {
class CLua;
}

namespace kx::gui {

class CLuaHandlers {
public:
    // The index of an event in this list is the index of its cache byte.
    enum Event : int {
        EventChar,
        EventKeyDown,
        EventKeyUp,
        EventMouseMove,
        EventMouseDown,
        EventMouseUp,
        EventDoubleClick,
        EventMouseWheel,
        EventChildAction,
        EventDraw,
        EventUpdate,
        EventCount
    };
    static const char* const EventNames[EventCount];

    void SetHost(lua::CLua* host);
    // Null once the host is gone (a level's state that went with its level).
    lua::CLua* GetHost() const;
    void SetTable(const std::string& table);
    const std::string& GetTable() const { return m_table; }
    void ClearCache();
    // The cache byte of an event: 0 not looked up yet, 1 present, -1 absent.
    int8_t GetCached(Event event) const { return m_cache[event]; }

    // The handler's full name ("table.Event") when the table has it; null otherwise.
    const char* Find(Event event);
    // "table.name" without caching (the Lua widget's "Load"); empty without host or table.
    std::string FullName(const char* name) const;
    // Says once for each place and table that the table is not there now (no state of that id, or no such table
    // in it, with the state's table most like it): its handlers would never be called. declaredAt names the
    // element ("properties/gui.xml: <window id="menu">"), when the moment ("when the window opens"); nothing without
    // a table or a place.
    void ReportMissingTable(const std::string& declaredAt, const std::string& luaState, const char* when) const;

private:
    misc::CLivePtr<lua::CLua> m_host;
    std::string m_table;
    std::string m_names[EventCount];
    int8_t m_cache[EventCount] = {};
};

} // namespace kx::gui
