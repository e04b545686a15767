#pragma once
// What clip objects ask of the audio manager, behind one narrow interface that the game connects once at start-up.
// Without a connection key points start no sounds.

#include "anim/ClipImage.h"

#include <cstdint>

namespace kx::misc::anim {

class IClipSounds {
public:
    // Starts a declared sound with every setting as declared; 0 when it cannot start.
    virtual uint32_t Play(const ClipId& id) = 0;
    // True while the handle still names a live sound.
    virtual bool IsSound(uint32_t handle) = 0;
    virtual void PauseSound(uint32_t handle, bool pause) = 0;
    virtual void Stop(uint32_t handle, float fadeTime) = 0;
    // At once, without a fade.
    virtual void SetVolume(uint32_t handle, float volume) = 0;
    virtual float GetMaxVolume(uint32_t handle) = 0;
    // Declared length in milliseconds, and the length of a started sound.
    virtual double GetLength(const ClipId& id) = 0;
    virtual double GetPlayingLength(uint32_t handle) = 0;
    // 0 for an undeclared sound, -1 for endless repetition.
    virtual int GetRepeatCount(const ClipId& id) = 0;
    virtual void SetPosition(uint32_t handle, float seconds) = 0;

protected:
    ~IClipSounds() = default;
};

// The connection used from now on (null: none). Not owned.
void SetClipSounds(IClipSounds* sounds);
IClipSounds* GetClipSounds();

} // namespace kx::misc::anim
