#include "script/CallLua.h"
#include "core/time/FrameTiming.h"

#include <cstring>

namespace kxbind {

bool PushLuaValueByPath(lua_State* L, const char* path)
{
    if (!path)
        return false;
    const int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (;;) {
        const char* dot = std::strchr(path, '.');
        const size_t length = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
        if (length > CHost::kMaxPathComponent)
            break;
        lua_pushlstring(L, path, length);
        lua_gettable(L, -2);
        lua_remove(L, -2); // keep only the value just read
        if (!dot) {
            if (lua_isnil(L, -1))
                break;
            return true;
        }
        const int type = lua_type(L, -1);
        if (type != LUA_TTABLE && type != LUA_TUSERDATA)
            break;
        path = dot + 1;
    }
    lua_settop(L, top);
    return false;
}

namespace i {

bool BeginLuaCall(CHost& host, const char* name)
{
    if (PushLuaValueByPath(host.GetLuaState(), name))
        return true;
    host.Error("CallLuaFunction: error - can't find function %s.", name ? name : "");
    return false;
}

bool FinishLuaCall(CHost& host, int arguments, int results)
{
    lua_State* L = host.GetLuaState();
    if (!CHost::PushHost(&host)) {
        CHost::PopHost();
        host.Error("CallLuaFunction: more than %d nested hosts", CHost::kHostStackDepth);
        return false;
    }
    int status = 0;
    {
        const kx::core::CFrameTiming::Scope timing(kx::core::CFrameTiming::Scripts);
        status = lua_pcall(L, arguments, results, 0);
    }
    CHost::PopHost();
    if (status == 0)
        return true;
    if (lua_type(L, -1) == LUA_TSTRING)
        host.Error("%s", lua_tostring(L, -1));
    return false;
}

void ReportUnconvertibleResult(CHost& host)
{
    host.Error("CallLuaFunction: return value can't be converted to desired type.");
}

} // namespace i
} // namespace kxbind
