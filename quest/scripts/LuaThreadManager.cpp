#include "quest/scripts/LuaThreadManager.h"

#include "core/Singleton.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/time/GroupTimer.h"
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

void CLuaThreadManager::Report(kx::lua::CLua& lua, const std::string& error) { lua.Error("%s", error.c_str()); }

void CLuaThreadManager::ManageThreads()
{
    kx::lua::CLua* lua = m_lua.Get();
    if (!lua)
        return;
    // The call of CallLuaFunction<void>, done here so that an error object that is not text is named too.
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
