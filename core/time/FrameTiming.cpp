#include "core/time/FrameTiming.h"

namespace kx::core {

namespace {

struct State {
    CFrameTiming::Part current = CFrameTiming::Other;
    CFrameTiming::Clock::time_point last;
    std::array<CFrameTiming::Clock::duration, CFrameTiming::PartCount> spent{};
};

State g_state;
thread_local State* t_state = nullptr;

// Charges the time since the last switch to the part that ran, and switches to the next one.
void SwitchTo(State& state, CFrameTiming::Part next)
{
    const CFrameTiming::Clock::time_point now = CFrameTiming::Clock::now();
    state.spent[state.current] += now - state.last;
    state.last = now;
    state.current = next;
}

} // namespace

void CFrameTiming::Enable(bool on)
{
    Reset();
    t_state = on ? &g_state : nullptr;
}

bool CFrameTiming::IsEnabled() { return t_state != nullptr; }

void CFrameTiming::Reset()
{
    g_state.spent = {};
    g_state.current = Other;
    g_state.last = Clock::now();
}

std::array<double, CFrameTiming::PartCount> CFrameTiming::Seconds()
{
    SwitchTo(g_state, g_state.current);
    std::array<double, PartCount> seconds{};
    for (int i = 0; i < PartCount; ++i)
        seconds[i] = std::chrono::duration<double>(g_state.spent[i]).count();
    return seconds;
}

void CFrameTiming::Scope::Enter(Part part)
{
    m_active = true;
    m_previous = t_state->current;
    SwitchTo(*t_state, part);
}

void CFrameTiming::Scope::Leave(Part previous)
{
    // Switched off inside the scope: nothing to charge.
    if (t_state)
        SwitchTo(*t_state, previous);
}

} // namespace kx::core
