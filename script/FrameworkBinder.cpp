#include "script/FrameworkBinder.h"

#include "core/diag/Logger.h"
#include "script/Lua.h"

namespace kx::lua {

namespace {
AreaBinder g_areas[static_cast<int>(BindArea::Count)] = {};
AreaBinder g_application = nullptr;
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
