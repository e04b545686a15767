#include "script/lua/FrameworkBinder.h"

#include "core/diag/Logger.h"
#include "script/bind/LoanFrames.h"
#include "script/bind/LuaPool.h"
#include "script/lua/Lua.h"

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
    if (!lua.GetLuaState())
        return;
    // The registrations hold C++ frames with destructors: a full pool lends to them instead of raising across them,
    // without a limit, as the interface has its own fixed size. A state that needed it has the whole interface and
    // a pool over its budget, and says so.
    size_t lentBefore = 0;
    bool lent = false;
    {
        const kxbind::CUnlimitedLoans unlimited;
        const kxbind::CNoJumpFrame frame;
        lentBefore = kxbind::ProcessPool().GetLentBytes();
        for (int area = 0; area < static_cast<int>(BindArea::Count); ++area) {
            if (g_areas[area])
                g_areas[area](lua);
            else
                KX_LOG("lua", kx::diag::LogTrace, "BindKX: the %s area has no registration in this build",
                       kAreaNames[area]);
        }
        if (g_application)
            g_application(lua);
        lent = frame.Lent();
    }
    if (lent)
        lua.Error("BindKX: the scripts' memory (%u KB) had no room for the script interface; %zu KB of it are lent by "
                  "the system, and the scripts will soon run out",
                  kxbind::ProcessPool().GetLength() >> 10, (kxbind::ProcessPool().GetLentBytes() - lentBefore) >> 10);
}

} // namespace kx::lua
