#include "script/bind/CallLua.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"

#include <string>

namespace kxbind::i {

namespace {

// The line that names the engine's call in its report.
std::string CalledBy(const char* name, std::string_view about)
{
    std::string line = "Called by the engine as ";
    line += name ? name : "";
    if (!about.empty())
        line.append(" for ").append(about);
    return line + ".";
}

// A result as a game maker wrote it: a function that ends without a return gives nil too. A number is refused for its
// value, which is named.
std::string GivenKind(const char* type, const std::string& value)
{
    const std::string_view lua = type ? type : "nil";
    if (lua == "number" && !value.empty())
        return "the number " + value;
    if (lua == "nil")
        return "nil (or nothing)";
    if (lua == "userdata")
        return "an engine object of another class";
    return (lua.find_first_of("aeiou") == 0 ? "an " : "a ") + std::string(lua);
}

} // namespace

void ReportLuaCall(CHost& host, const char* name, const LuaCallResult& result, std::string_view about,
                   std::string_view expected)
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
        host.Error(
            "%s %s: the engine takes %.*s, the script returned %s.\n%s", kBadResultReport, name ? name : "",
            int(expected.size()), expected.data(),
            GivenKind(result.errorType, expected.starts_with("a number") ? result.message : std::string()).c_str(),
            CalledBy(name, about).c_str());
        return;
    case LuaOutcome::TooDeep:
        host.Error("CallLuaFunction: %s: the Lua stack or the host stack (%d nested hosts) is full", name ? name : "",
                   CHost::kHostStackDepth);
        return;
    case LuaOutcome::NoMemory:
        NoteOutOfMemory(host);
        return;
    case LuaOutcome::Stopped:
        // No box: the game is closing and must not wait for one. Nor a warning: every close refuses the calls of
        // the frame under way (ManageThreads), which is no fault. A call cut off, or one refused that is not called
        // every frame, may have lost work of the script's: said at the information level, once for each call.
        if (const std::string text = std::string(name ? name : "") + ": " +
                                     (result.message.empty() ? "not run: the game is closing" : result.message);
            kx::diag::AdmitReport("lua", text, kx::diag::Repeats::Silent))
            KX_LOG("lua", kx::diag::LogInfo, "%s", text.c_str());
        return;
    case LuaOutcome::ScriptError:
    case LuaOutcome::NativeError:
        // The message handler gave every error value a text; an empty one is an error raised outside it.
        host.Error("%s\n%s", result.message.empty() ? "(an error that is not text)" : result.message.c_str(),
                   CalledBy(name, about).c_str());
        return;
    }
}

} // namespace kxbind::i
