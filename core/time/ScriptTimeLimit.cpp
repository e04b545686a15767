#include "core/time/ScriptTimeLimit.h"

#include "core/diag/Logger.h"
#include "core/settings/SettingsGroup.h"
#include "core/time/ThreadWaits.h"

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
// The closing thread's waits for a processor and the disk (from BeginClose), and their sum as the running call
// began, in nanoseconds.
CThreadWaits g_closeWaits;
long long g_startWaited = 0;
static_assert(std::atomic<bool>::is_always_lock_free, "RequestStop is called from signal handlers");

long long CloseWaited() noexcept
{
    const long long processor = g_closeWaits.ForProcessor();
    return (processor > 0 ? processor : 0) + g_closeWaits.ForDisk();
}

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
    g_closeWaits.WatchCallingThread();
    if (g_depth > 0) {
        g_start = NowMilliseconds();
        g_startWaited = CloseWaited();
    }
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
    const int64_t elapsed = NowMilliseconds() - g_start;
    if (limit <= 0 || elapsed <= limit)
        return false;
    if (!g_closing || elapsed > kCloseClockMilliseconds)
        return true;
    // Read only once the clock says over: the files cost a few microseconds a look.
    return elapsed - (CloseWaited() - g_startWaited) / 1000000 > limit;
}

bool CScriptTimeLimit::IsCallRunning() noexcept { return g_depth > 0; }

CScriptTimeLimit::Call::Call() noexcept
{
    if (g_depth++ == 0) {
        g_start = NowMilliseconds();
        if (g_closing)
            g_startWaited = CloseWaited();
    }
}

CScriptTimeLimit::Call::~Call() { --g_depth; }

CScriptTimeLimit::Pause::Pause() noexcept
    : m_depth(g_depth), m_start(g_start), m_pausedAt(NowMilliseconds()), m_startWaited(g_startWaited),
      m_pausedWaited(g_closing ? CloseWaited() : 0)
{
    g_depth = 0;
}

CScriptTimeLimit::Pause::~Pause()
{
    g_depth = m_depth;
    g_start = m_start + (NowMilliseconds() - m_pausedAt);
    // The pause is left out of the clock's count, so its waits are left out of what is taken off it.
    g_startWaited = m_startWaited + (g_closing ? CloseWaited() - m_pausedWaited : 0);
}

} // namespace kx::core
