#pragma once
// One playing instance of a declared sound: it holds a channel of the pool, turns its parameters into the
// channel's gain, counts pause levels, repeats and ends.

#include "sound/BaseSound.h"

namespace kx::core {
class CAudioManager;
}

namespace kx::sound {

class COpenALChannel;
class CSoundType;

class CSound : public CBaseSound {
public:
    // A copy of the type's parameters, fades included; no channel yet.
    CSound(CSoundType& type, const core::CAudioManager& mixer);
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;
    ~CSound() override;

    void ChangeVolume(float delta, float time, float delay) override;
    void SetPriority(int priority) override;
    void SetBalance(float balance, float time, float delay) override;
    void SetSpeed(float speed) override;

    // Any argument −2 keeps the value the sound has.
    bool Play(float balance, float volume, int priority, int repeatCount, float speed);
    void Pause();
    void Resume();
    // 0 ends the sound now; a positive time after that many milliseconds.
    void Stop(float time);
    void Update();
    void ApplyGain();
    // Percent, after the priority shift, the group volume and the global volume.
    int GetEffectiveVolume() const;
    // Milliseconds inside the current loop.
    double GetPosition() const;
    void SetPosition(double seconds);
    double GetLength() const;
    bool IsPaused() const { return m_pauseLevel != 0; }
    int GetPauseLevel() const { return m_pauseLevel; }
    void ReleaseChannel();
    CSoundType& GetType() const { return *m_type; }
    COpenALChannel* GetChannel() const { return m_channel; }

private:
    void CheckChannel();
    void OnChannelEnded();
    void UpdateFades();

    CSoundType* m_type;
    const core::CAudioManager* m_mixer;
    COpenALChannel* m_channel = nullptr;
    int m_pauseLevel = 0;
};

} // namespace kx::sound
