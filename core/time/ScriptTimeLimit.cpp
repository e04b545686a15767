#include "core/time/ScriptTimeLimit.h"

#include "core/diag/Logger.h"
#include "core/settings/SettingsGroup.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace kx::core {

namespace {

int64_t g_limit = CScriptTimeLimit::kDefaultMilliseconds;
int g_depth = 0;
int64_t g_start = 0;
std::atomic<bool> g_stop{false};
bool g_closing = false;
static_assert(std::atomic<bool>::is_always_lock_free, "RequestStop is called from signal handlers");

} // namespace

// Read every few thousand script instructions: the coarse clock costs a few nanoseconds and its ticks of a few
// milliseconds are fine beside a limit of seconds.
int64_t CScriptTimeLimit::NowMilliseconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void CScriptTimeLimit::Configure(const CSettingsGroup& settings)
{
    if (!settings.IsValue(kSettingName))
        return;
    float seconds = 0;
    // A day bounds it: beyond that "no limit" is what was meant, and the milliseconds stay far from overflowing.
    constexpr float kMaxSeconds = 86400;
    if (!settings.ReadValue(kSettingName, seconds) || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) {
        KX_LOG("lua", diag::LogWarning, "\"%s\" is \"%s\": not a number of seconds from 0 to %g; the limit stays %g s",
               kSettingName, settings.GetStringValue(kSettingName).c_str(), double(kMaxSeconds),
               double(g_limit) / 1000.0);
        return;
    }
    SetLimitMilliseconds(static_cast<int64_t>(std::lround(double(seconds) * 1000.0)));
    KX_LOG("lua", diag::LogInfo, "scripts' time limit: %g s%s", double(g_limit) / 1000.0, g_limit > 0 ? "" : " (off)");
}

void CScriptTimeLimit::SetLimitMilliseconds(int64_t milliseconds) { g_limit = milliseconds > 0 ? milliseconds : 0; }

int64_t CScriptTimeLimit::GetLimitMilliseconds()
{
    if (g_closing && (g_limit == 0 || g_limit > kCloseMilliseconds))
        return kCloseMilliseconds;
    return g_limit;
}

void CScriptTimeLimit::RequestStop() noexcept { g_stop.store(true, std::memory_order_relaxed); }

bool CScriptTimeLimit::IsStopRequested() noexcept { return g_stop.load(std::memory_order_relaxed); }

void CScriptTimeLimit::BeginClose() noexcept
{
    g_closing = true;
    g_stop.store(false, std::memory_order_relaxed);
}

void CScriptTimeLimit::ResetForNextGame() noexcept
{
    g_closing = false;
    g_stop.store(false, std::memory_order_relaxed);
}

bool CScriptTimeLimit::IsOver() noexcept
{
    if (IsStopRequested())
        return true;
    if (g_depth == 0)
        return false;
    const int64_t limit = GetLimitMilliseconds();
    return limit > 0 && NowMilliseconds() - g_start > limit;
}

bool CScriptTimeLimit::IsCallRunning() noexcept { return g_depth > 0; }

CScriptTimeLimit::Call::Call() noexcept
{
    if (g_depth++ == 0)
        g_start = NowMilliseconds();
}

CScriptTimeLimit::Call::~Call() { --g_depth; }

CScriptTimeLimit::Pause::Pause() noexcept : m_depth(g_depth), m_start(g_start), m_pausedAt(NowMilliseconds())
{
    g_depth = 0;
}

CScriptTimeLimit::Pause::~Pause()
{
    g_depth = m_depth;
    g_start = m_start + (NowMilliseconds() - m_pausedAt);
}

} // namespace kx::core
