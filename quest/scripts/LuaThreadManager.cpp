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

void CLuaThreadManager::SetTimer(const kx::core::CGroupTimer* timer) { m_timer = timer; }

float CLuaThreadManager::GetElapsedTime() const
{
    const kx::core::CGroupTimer* timer = m_timer.Get();
    return timer ? float(timer->GetTime()) : 0.0f;
}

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
    // The report after the call still needs the host that the call may have dropped.
    const kxbind::CHost::RunScope running(*lua);
    const kxbind::CHost::CallEpisode episode;
    kxbind::LuaCall call;
    call.name = "ManageThreads";
    const kxbind::LuaCallResult result = kxbind::RunProtectedCall(*lua, call);
    switch (result.outcome) {
    case kxbind::LuaOutcome::Done:
    case kxbind::LuaOutcome::NoState:
    case kxbind::LuaOutcome::Skipped: // said once, when it was left out
        return;
    case kxbind::LuaOutcome::Stopped:
        // No box: the game is closing and must not wait for one.
        KX_LOG("lua", kx::diag::LogWarning, "ManageThreads: %s",
               result.message.empty() ? "not run: the game is closing" : result.message.c_str());
        return;
    case kxbind::LuaOutcome::Missing:
        Report(*lua, "CallLuaFunction: error - can't find function ManageThreads.");
        return;
    case kxbind::LuaOutcome::TooDeep:
        Report(*lua, "ManageThreads: too many nested hosts");
        return;
    case kxbind::LuaOutcome::NoMemory:
        kxbind::NoteOutOfMemory(*lua);
        return;
    default:
        if (!result.message.empty())
            Report(*lua, result.message);
        else
            Report(*lua, std::string("ManageThreads: (error object is a ") +
                             (result.errorType ? result.errorType : "no") + " value)");
    }
}

} // namespace qe
