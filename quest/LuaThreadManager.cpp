#include "quest/LuaThreadManager.h"

#include "core/Singleton.h"

#include "core/GroupTimer.h"
#include "core/Logger.h"
#include "core/MessageBox.h"
#include "script/CallLua.h"
#include "script/Lua.h"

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
    m_failed = false;
}

void CLuaThreadManager::Error(const std::string& text) { kx::diag::ShowA(kx::lua::CLua::kErrorCaption, text.c_str()); }

void CLuaThreadManager::ManageThreads()
{
    kx::lua::CLua* lua = m_lua.Get();
    if (!lua || m_failed)
        return;
    // The call of CallLuaFunction<void>, kept apart so that a failure is seen: the host has reported it (a missing
    // function or a script error) and the next frames stay quiet.
    kxbind::i::LuaStackGuard guard(lua->GetLuaState());
    if (kxbind::i::BeginLuaCall(*lua, "ManageThreads") && kxbind::i::FinishLuaCall(*lua, 0, 0))
        return;
    m_failed = true;
    KX_LOG("quest", kx::diag::LogWarning, "ManageThreads failed: script threads rest until the next level starts");
}

} // namespace qe
