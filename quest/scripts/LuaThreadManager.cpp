#include "quest/scripts/LuaThreadManager.h"

#include "core/Singleton.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/time/GroupTimer.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"

namespace qe {

CLuaThreadManager& CLuaThreadManager::Instance() { return kx::core::TSingleton<CLuaThreadManager>::Instance(); }

void CLuaThreadManager::SetLua(kx::lua::CLua& lua)
{
    Clear();
    m_lua = &lua;
}

kx::lua::CLua* CLuaThreadManager::GetLua() const { return m_lua.Get(); }

void CLuaThreadManager::SetTimer(const kx::core::CGroupTimer* timer) { m_timer = timer; }

float CLuaThreadManager::GetElapsedTime() const
{
    const kx::core::CGroupTimer* timer = m_timer.Get();
    return timer ? float(timer->GetTime()) : 0.0f;
}

void CLuaThreadManager::Clear() { m_lua = nullptr; }

void CLuaThreadManager::Error(const std::string& text)
{
    kx::diag::ShowErrorOnce(kx::lua::CLua::kErrorCaption, text.c_str());
}

void CLuaThreadManager::ManageThreads()
{
    kx::lua::CLua* lua = m_lua.Get();
    if (!lua)
        return;
    // Every error value is reported, named by its text, its __tostring or its type (script/bind/ProtectedLua.h), with
    // the line that raised it: two different failures are two reports.
    kxbind::CallLuaFunction<void>(*lua, "ManageThreads");
}

} // namespace qe
