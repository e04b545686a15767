#pragma once
// The time base of the timed widget effects: a timer of the time system in a given group (the default group
// when none), removed from the time manager with the handle. Pausing or slowing the group does the same to
// every effect timed on it; removing the group removes the timer and ends the effects timed on it.

#include "core/lifetime/LivePtr.h"
#include "core/time/Timer.h"

#include <cstdint>

namespace kx::core {
class CGroupTimer;
} // namespace kx::core

namespace kx::gui {

class CEffectTimer {
public:
    explicit CEffectTimer(core::CGroupTimer* group);
    ~CEffectTimer();
    CEffectTimer(const CEffectTimer&) = delete;
    CEffectTimer& operator=(const CEffectTimer&) = delete;

    // The timer's time in milliseconds; once the timer went with its group, a time past every effect's end.
    float Now() const;
    // Null once the timer went with its group.
    core::CTimer* Get() const { return m_timer.Get(); }

private:
    misc::CLivePtr<core::CTimer> m_timer;
};

} // namespace kx::gui
