#pragma once
// The sound points of clips played through the audio manager: every declared setting kept, volume changes at once.

#include "anim/ClipSounds.h"

namespace kx::core {

class CAudioManager;

class CClipSoundOutput final : public misc::anim::IClipSounds {
public:
    // The output over the process-wide audio manager.
    static CClipSoundOutput& Instance();
    // Over the given manager; null means the process-wide one, reached only when a clip plays a sound.
    explicit CClipSoundOutput(CAudioManager* audio = nullptr) : m_audio(audio) {}

    uint32_t Play(const misc::anim::ClipId& id) override;
    bool IsSound(uint32_t handle) override;
    void PauseSound(uint32_t handle, bool pause) override;
    void Stop(uint32_t handle, float fadeTime) override;
    void SetVolume(uint32_t handle, float volume) override;
    float GetMaxVolume(uint32_t handle) override;
    double GetLength(const misc::anim::ClipId& id) override;
    double GetPlayingLength(uint32_t handle) override;
    int GetRepeatCount(const misc::anim::ClipId& id) override;
    void SetPosition(uint32_t handle, float seconds) override;

private:
    CAudioManager& Audio() const;

    CAudioManager* m_audio;
};

} // namespace kx::core
