#include "core/diag/MessageBox.h"

#include "core/StopRequest.h"
#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/text/TextConversion.h"
#include "core/time/ScriptTimeLimit.h"
#include "core/time/TimeManager.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace kx::diag {

namespace {

std::atomic<bool> g_suppressed{false};
std::atomic<MessageBoxHook> g_hook{nullptr};

void ShowBox(const char* caption, const char* text)
{
    if (g_suppressed.load())
        return;
    MessageBoxHook hook = g_hook.load();
    // The player reading the box is not the script's time, nor the game's (a score's play time).
    const core::CScriptTimeLimit::Pause waiting;
    const core::CTimeManager::PlayerAway away;
    // A game that is ending waits for nobody: what the box would say is in the log and on standard error.
    if (hook && !core::IsStopRequested() && hook(caption, text))
        return;
    // No box could appear (no display, or the system lacks what its boxes need): the player who started the game
    // from a terminal still reads it there, and nothing waits for a box.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

// Enough for every fault a broken game could show at once; a storm of distinct texts stops being shown here.
constexpr size_t kShownErrorLimit = 64;

std::mutex g_shownMutex;
std::set<std::string>& ShownErrors()
{
    static std::set<std::string> shown;
    return shown;
}

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) { g_hook.store(hook); }

void ShowA(const char* caption, const char* text)
{
    caption = caption ? caption : "";
    text = text ? text : "";
    CLogger::Instance().Log("message", LogInfo, "caption: %s\nmessage: %s", caption, text);
    CLogger::Instance().Flush();
    ShowBox(caption, text);
}

void ShowA(const char* text) { ShowA("Message", text); }

void ShowW(std::u16string_view caption, std::u16string_view text)
{
    CLogger::Instance().LogW("message", LogInfo, u"caption: %ls\nmessage: %ls", caption, text);
    CLogger::Instance().Flush();
    ShowBox(misc::WideToUtf8(caption).c_str(), misc::WideToUtf8(text).c_str());
}

void ShowW(std::u16string_view text) { ShowW(u"Message", text); }

void ShowFormatA(const char* caption, const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    ShowA(caption, buffer);
}

namespace {

// Why the box of caption and text is not shown now (null: it is, and is taken as shown for the rest of the run).
const char* TakeBox(const char* caption, const char* text)
{
    std::lock_guard lock(g_shownMutex);
    std::set<std::string>& shown = ShownErrors();
    const std::string key = std::string(caption) + '\n' + text;
    if (shown.count(key))
        return "shown before in this run";
    if (shown.size() >= kShownErrorLimit)
        return "too many faults in this run";
    shown.insert(key);
    return nullptr;
}

} // namespace

bool ShowErrorOnce(const char* caption, const char* text)
{
    caption = caption ? caption : "";
    text = text ? text : "";
    if (!AdmitReport("message", std::string(caption) + ": " + text))
        return false;
    if (const char* why = TakeBox(caption, text)) {
        CLogger::Instance().Log("message", LogInfo, "caption: %s\nmessage: %s\n(%s: no box)", caption, text, why);
        return true;
    }
    ShowA(caption, text);
    return true;
}

void ReportWithBoxOnce(const char* channel, int level, std::string_view line, const char* caption, const char* text)
{
    caption = caption ? caption : "";
    text = text ? text : "";
    if (AdmitReport(channel, line))
        CLogger::Instance().Write(channel, level, line);
    if (!TakeBox(caption, text))
        ShowA(caption, text);
}

void ForgetShownErrors()
{
    std::lock_guard lock(g_shownMutex);
    ShownErrors().clear();
}

void Supress(bool suppress) { g_suppressed.store(suppress); }

bool IsSupressed() { return g_suppressed.load(); }

} // namespace kx::diag
