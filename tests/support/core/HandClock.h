#pragma once
// The game's clock moved by hand for the length of a test: time passes only when the test says so, however
// slow the machine, and the system clock is back when the test ends.

#include "core/time/TimeManager.h"

namespace kx::test {

class CHandClock {
public:
    explicit CHandClock(core::CTimeManager& time = core::CTimeManager::Instance()) : m_time(time)
    {
        m_time.SetClock([this] { return m_now; });
    }
    ~CHandClock() { m_time.SetClock({}); }
    CHandClock(const CHandClock&) = delete;
    CHandClock& operator=(const CHandClock&) = delete;

    // The clock moves on by milliseconds; the time manager sees it at its next update.
    void Advance(double milliseconds) { m_now += milliseconds; }

private:
    core::CTimeManager& m_time;
    double m_now = 0;
};

} // namespace kx::test
