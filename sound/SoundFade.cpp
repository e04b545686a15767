/*
 * Spreads a change evenly over a stretch of time: each Step returns the share due since the
 * previous Step, and the caller adds it to its own value. Each fade owns its timer, so a copy
 * duplicates it, a move takes it over and the destructor destroys it.
 */
#include "sound/SoundFade.h"

#include "core/time/GroupTimer.h"
#include "core/time/Timer.h"

#include <algorithm>
#include <utility>

namespace kx::sound {

// The start and end lie 1000 ms in the past, so an idle fade also counts as finished. m_idle is
// set in the body because the constructor delegated to clears it.
CSoundFade::CSoundFade(core::CGroupTimer* group) : CSoundFade(group, 0, 0, -1000) { m_idle = true; }

CSoundFade::CSoundFade(core::CGroupTimer* group, float delta, float duration, float delay)
    : m_timer(group ? group->AttachTimer() : nullptr), m_delta(delta), m_idle(false)
{
    m_start = Now() + delay;
    m_last = m_start;
    m_end = m_start + std::max(duration, 0.0f);
}

CSoundFade::CSoundFade(const CSoundFade& other)
    : m_timer(other.m_timer ? other.m_timer->Duplicate() : nullptr), m_start(other.m_start), m_end(other.m_end),
      m_last(other.m_last), m_delta(other.m_delta), m_idle(other.m_idle), m_applied(other.m_applied)
{
}

CSoundFade::CSoundFade(CSoundFade&& other) noexcept
    : m_timer(std::exchange(other.m_timer, nullptr)), m_start(other.m_start), m_end(other.m_end), m_last(other.m_last),
      m_delta(other.m_delta), m_idle(other.m_idle), m_applied(other.m_applied)
{
}

CSoundFade& CSoundFade::operator=(const CSoundFade& other)
{
    if (this != &other) {
        CSoundFade copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CSoundFade& CSoundFade::operator=(CSoundFade&& other) noexcept
{
    if (this != &other) {
        if (m_timer)
            m_timer->Destroy();
        m_timer = std::exchange(other.m_timer, nullptr);
        m_start = other.m_start;
        m_end = other.m_end;
        m_last = other.m_last;
        m_delta = other.m_delta;
        m_idle = other.m_idle;
        m_applied = other.m_applied;
    }
    return *this;
}

CSoundFade::~CSoundFade()
{
    if (m_timer)
        m_timer->Destroy();
}

// Without a group there is no timer, and time stands still at 0.
float CSoundFade::Now() const { return m_timer ? float(m_timer->GetTime()) : 0.0f; }

float CSoundFade::Step()
{
    const float now = Now();
    float increment = 0;
    if (m_start <= now) {
        const float t = now >= m_end ? m_end : now;
        // A delta of 40 over 200 ms, stepped at 50, 150 and 230 ms after the start, gives 10, 20
        // and 10: the last step is cut at the end, so the sum is 40.
        const float from = m_start <= m_last ? m_last : m_start;
        if (m_end > m_start)
            increment = m_delta * std::max(t - from, 0.0f) / (m_end - m_start);
        else if (!m_applied)
            increment = m_delta; // no duration: all of it at the first step at or after the start
        m_applied = true;
    }
    m_last = now;
    return increment;
}

void CSoundFade::Pause(bool pause)
{
    if (m_timer)
        m_timer->Pause(pause);
}

} // namespace kx::sound
