#pragma once
// The attached sounds of Theora videos played through the audio manager. The video kit's sound-track streams are
// not opened: this back end gives kit videos no sound of their own.

#include "graphics/video/VideoSound.h"

namespace kx::core {

class CAudioManager;

class CVideoSoundOutput final : public graphics::IVideoSound {
public:
    // The output over the process-wide audio manager.
    static CVideoSoundOutput& Instance();
    // Over the given manager; null means the process-wide one, reached only when a video plays a sound.
    explicit CVideoSoundOutput(CAudioManager* audio = nullptr) : m_audio(audio) {}

    uint32_t Play(std::string_view soundId, float volume, float balance, int priority, int repeatCount,
                  float speed) override;
    bool PauseSound(uint32_t handle, bool pause) override;
    bool Stop(uint32_t handle, float fadeTime) override;
    bool SetPosition(uint32_t handle, float seconds) override;
    bool SetRepeatCount(uint32_t handle, int repeatCount) override;

private:
    CAudioManager& Audio() const;

    CAudioManager* m_audio;
};

} // namespace kx::core
