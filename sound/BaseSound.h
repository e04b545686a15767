#pragma once
// The playback parameters that a declared sound and a playing sound share (volume, balance, priority,
// repeats, group) with their timed changes.

#include "core/text/String.h"
#include "sound/SoundFade.h"

#include <list>

namespace kx::sound {

using SoundName = kx::String<char, 88>;

// Orders its bounds first: Clamp(v, 100, 0) is Clamp(v, 0, 100).
float Clamp(float v, float a, float b);

class CBaseSound {
public:
    // −2 as an argument keeps the current value where the operations say so.
    static constexpr int Keep = -2;

    explicit CBaseSound(core::CGroupTimer* timers);
    CBaseSound(const CBaseSound&) = default;
    CBaseSound& operator=(const CBaseSound&) = default;
    virtual ~CBaseSound() = default;

    virtual void ChangeVolume(float delta, float time, float delay);
    virtual void SetVolume(float volume, float time, float delay);
    virtual void SetPriority(int priority);
    virtual void SetRepeatCount(int count);
    virtual void SetBalance(float balance, float time, float delay);
    // Speed is accepted everywhere and has no effect.
    virtual void SetSpeed(float speed) {}

    float GetVolume() const { return m_volume; }
    int GetPriority() const { return m_priority; }
    int GetRepeatCount() const { return m_repeatCount; }
    float GetBalance() const { return m_balance; }
    float GetSpeed() const { return 1.0f; }
    bool IsFinished() const { return m_finishing; }
    const SoundName& GetGroup() const { return m_group; }
    void SetGroup(const SoundName& group) { m_group = group; }
    void SetVolumeImmediate(float volume);
    void ClearVolumeFades() { m_volumeFades.clear(); }

protected:
    core::CGroupTimer* m_timers;
    bool m_finishing = false;
    int m_priority = 0;
    int m_repeatCount = 1;
    float m_volume = 100;
    float m_balance = 0;
    std::list<CSoundFade> m_volumeFades;
    CSoundFade m_balanceFade;
    CSoundFade m_stopFade;
    SoundName m_group;
};

} // namespace kx::sound
