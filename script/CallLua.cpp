#include "script/CallLua.h"

#include "core/diag/Logger.h"

namespace kxbind::i {

void ReportLuaCall(CHost& host, const char* name, const LuaCallResult& result)
{
    switch (result.outcome) {
    case LuaOutcome::Done:
    case LuaOutcome::NoState:
    case LuaOutcome::Skipped: // said once, when it was left out
        return;
    case LuaOutcome::Missing:
        host.Error("CallLuaFunction: error - can't find function %s.", name ? name : "");
        return;
    case LuaOutcome::BadResult:
        host.Error("CallLuaFunction: return value can't be converted to desired type.");
        return;
    case LuaOutcome::TooDeep:
        host.Error("CallLuaFunction: %s: the Lua stack or the host stack (%d nested hosts) is full", name ? name : "",
                   CHost::kHostStackDepth);
        return;
    case LuaOutcome::NoMemory:
        NoteOutOfMemory(host);
        return;
    case LuaOutcome::Stopped:
        // No box: the game is closing and must not wait for one.
        KX_LOG("lua", kx::diag::LogWarning, "%s: %s", name ? name : "",
               result.message.empty() ? "not run: the game is closing" : result.message.c_str());
        return;
    case LuaOutcome::ScriptError:
    case LuaOutcome::NativeError:
        // An error value that is not text has nothing to show.
        if (!result.message.empty())
            host.Error("%s", result.message.c_str());
        return;
    }
}

} // namespace kxbind::i
