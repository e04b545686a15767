#pragma once
// The time base of the timed widget effects: a timer of the time system in a given group (the default group
// when none), removed from the time manager with the handle. Pausing or slowing the group does the same to
// every effect timed on it.

#include <cstdint>

namespace kx::core {
class CGroupTimer;
class CTimer;
} // namespace kx::core

namespace kx::gui {

class CEffectTimer {
public:
    explicit CEffectTimer(core::CGroupTimer* group);
    ~CEffectTimer();
    CEffectTimer(const CEffectTimer&) = delete;
    CEffectTimer& operator=(const CEffectTimer&) = delete;

    // The timer's time in milliseconds.
    float Now() const;
    core::CTimer* Get() const { return m_timer; }

private:
    core::CTimer* m_timer;
};

} // namespace kx::gui
