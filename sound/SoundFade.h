#pragma once
// One timed change of a number (volume, balance, or the wait before a delayed stop), measured on its own
// timer in the audio manager's group so that pausing the sound or the group holds it.

namespace kx::core {
class CGroupTimer;
class CTimer;
} // namespace kx::core

namespace kx::sound {

class CSoundFade {
public:
    // The idle fade: nothing to apply.
    explicit CSoundFade(core::CGroupTimer* group);
    // delta spread over duration ms, beginning delay ms from now.
    CSoundFade(core::CGroupTimer* group, float delta, float duration, float delay);
    CSoundFade(const CSoundFade& other);
    CSoundFade(CSoundFade&& other) noexcept;
    CSoundFade& operator=(const CSoundFade& other);
    CSoundFade& operator=(CSoundFade&& other) noexcept;
    ~CSoundFade();

    // The increment for this step; the increments add up to delta exactly when the end is reached.
    float Step();
    bool IsIdle() const { return m_idle; }
    bool IsFinished() const { return m_last >= m_end; }
    void Pause(bool pause);

private:
    float Now() const;

    core::CTimer* m_timer = nullptr;
    float m_start = 0;
    float m_end = 0;
    float m_last = 0;
    float m_delta = 0;
    bool m_idle = true;
    bool m_applied = false;
};

} // namespace kx::sound
