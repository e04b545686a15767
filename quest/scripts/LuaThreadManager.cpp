#include "quest/scripts/LuaThreadManager.h"

#include "core/Singleton.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/time/GroupTimer.h"
#include "script/CallLua.h"
#include "script/Lua.h"

#include <algorithm>

namespace qe {

CLuaThreadManager& CLuaThreadManager::Instance() { return kx::core::TSingleton<CLuaThreadManager>::Instance(); }

void CLuaThreadManager::SetLua(kx::lua::CLua& lua)
{
    Clear();
    m_lua = &lua;
}

kx::lua::CLua* CLuaThreadManager::GetLua() const { return m_lua.Get(); }

float CLuaThreadManager::GetElapsedTime() const { return m_timer ? float(m_timer->GetTime()) : 0.0f; }

void CLuaThreadManager::Clear()
{
    m_lua = nullptr;
    m_reported.clear();
}

void CLuaThreadManager::Error(const std::string& text)
{
    kx::diag::ShowErrorOnce(kx::lua::CLua::kErrorCaption, text.c_str());
}

void CLuaThreadManager::Report(kx::lua::CLua& lua, std::string error)
{
    if (std::find(m_reported.begin(), m_reported.end(), error) != m_reported.end())
        return;
    if (m_reported.size() >= kRememberedErrors)
        m_reported.erase(m_reported.begin());
    lua.Error("%s", error.c_str());
    m_reported.push_back(std::move(error));
}

void CLuaThreadManager::ManageThreads()
{
    kx::lua::CLua* lua = m_lua.Get();
    if (!lua)
        return;
    // The call of CallLuaFunction<void>, done here so that the failure's text is seen and reported only when new.
    lua_State* L = lua->GetLuaState();
    kxbind::i::LuaStackGuard guard(L);
    if (!kxbind::PushLuaValueByPath(L, "ManageThreads")) {
        Report(*lua, "CallLuaFunction: error - can't find function ManageThreads.");
        return;
    }
    if (!kxbind::CHost::PushHost(lua)) {
        kxbind::CHost::PopHost();
        Report(*lua, "ManageThreads: too many nested hosts");
        return;
    }
    const int status = lua_pcall(L, 0, 0, 0);
    kxbind::CHost::PopHost();
    if (status == 0)
        return;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
        Report(*lua, lua_tostring(L, -1));
    else
        Report(*lua, std::string("ManageThreads: (error object is a ") + luaL_typename(L, -1) + " value)");
}

} // namespace qe
