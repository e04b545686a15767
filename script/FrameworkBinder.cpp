#include "script/FrameworkBinder.h"

#include "core/diag/Logger.h"
#include "script/Lua.h"
#include "script/ProtectedLua.h"

namespace kx::lua {

namespace {
AreaBinder g_areas[static_cast<int>(BindArea::Count)] = {};
AreaBinder g_application = nullptr;
// What the whole interface takes in a state, with a margin.
constexpr size_t kBindingRoom = 4u << 20;
const char* const kAreaNames[] = {"core", "graphics", "misc", "lua", "gui", "sound", "replay", "diag"};
static_assert(sizeof(kAreaNames) / sizeof(kAreaNames[0]) == static_cast<int>(BindArea::Count));
} // namespace

void SetAreaBinder(BindArea area, AreaBinder binder)
{
    if (area < BindArea::Count)
        g_areas[static_cast<int>(area)] = binder;
}

void SetApplicationBinder(AreaBinder binder) { g_application = binder; }

void BindKX(CLua& lua)
{
    // Publication allocates outside any protected frame: a state without the room for it stays bare.
    if (!lua.GetLuaState() || !kxbind::HasLuaRoom(lua.GetLuaState(), kBindingRoom)) {
        lua.Error("BindKX: the scripts' memory has no room for the script interface; the state stays without it");
        return;
    }
    for (int area = 0; area < static_cast<int>(BindArea::Count); ++area) {
        if (g_areas[area])
            g_areas[area](lua);
        else
            KX_LOG("lua", kx::diag::LogTrace, "BindKX: the %s area has no registration in this build",
                   kAreaNames[area]);
    }
    if (g_application)
        g_application(lua);
}

} // namespace kx::lua
