#pragma once
// One timer of the time system: accumulated milliseconds advanced by its group at every frame, scaled by an
// integer speed factor K and stopped while paused. Created and owned by the time manager.

#include "core/lifetime/LiveObject.h"

#include <cstdint>

namespace kx::core {

class CGroupTimer;
class CTimeManager;

// Scripts and holders keep timers that the engine may remove first: timers are live objects.
class CTimer : public misc::CLiveObject {
public:
    // Nested: true adds a pause, false removes one (never below zero).
    void Pause(bool pause);
    bool IsPaused() const { return m_pauseCount > 0; }
    uint32_t GetTime() const { return m_time; }
    void SetTime(uint32_t ms) { m_time = ms; }
    uint32_t GetFrameDelta() const { return m_frameDelta; }
    // K is an integer: 0.5 becomes 0 (stopped), -1 runs backwards.
    float GetK() const { return float(m_k); }
    void SetK(float k);
    CGroupTimer* GetGroup() const { return m_group; }
    // Removes the timer from its manager; the object is deleted.
    void Destroy();
    // A new timer in group (this timer's group when null) with this timer's time, delta, pauses and K.
    CTimer* Duplicate(CGroupTimer* group = nullptr) const;

private:
    friend class CGroupTimer;
    friend class CTimeManager;
    CTimer(CTimeManager& manager, CGroupTimer* group) : m_manager(&manager), m_group(group) {}
    void Tick(int32_t delta);

    CTimeManager* m_manager;
    CGroupTimer* m_group;
    uint32_t m_time = 0;
    uint32_t m_frameDelta = 0;
    uint8_t m_pauseCount = 0;
    int8_t m_k = 1;
};

namespace detail {
// Shared by timers and groups: K from a float, truncated toward zero, its low 8 bits kept as signed.
int8_t SpeedFactor(float k);
// K times the delta in wrapping 32-bit arithmetic.
uint32_t ScaledDelta(int8_t k, int32_t delta);
void AddPause(uint8_t& count, bool pause);
} // namespace detail

} // namespace kx::core
