/*
 * Hands each sound request of a video straight to an audio manager and returns its answer
 * unchanged; the handle that Play returns is what the later calls pass to name that sound.
 */
#include "sound/VideoSoundOutput.h"

#include "sound/AudioManager.h"

namespace kx::core {

CAudioManager& CVideoSoundOutput::Audio() const { return m_audio ? *m_audio : CAudioManager::Instance(); }

CVideoSoundOutput& CVideoSoundOutput::Instance()
{
    static CVideoSoundOutput output;
    return output;
}

uint32_t CVideoSoundOutput::Play(std::string_view soundId, float volume, float balance, int priority, int repeatCount,
                                 float speed)
{
    // A name longer than the declarations hold cannot be declared: it is cut like every other sound name.
    const CAudioManager::Name name(soundId.data(), soundId.size());
    // The manager takes balance before volume, the reverse of this method's own order; both are
    // floats, so a mix-up would compile without complaint.
    return Audio().Play(name, balance, volume, priority, repeatCount, speed);
}

bool CVideoSoundOutput::PauseSound(uint32_t handle, bool pause) { return Audio().PauseSound(handle, pause); }

bool CVideoSoundOutput::Stop(uint32_t handle, float fadeTime) { return Audio().Stop(handle, fadeTime); }

bool CVideoSoundOutput::SetPosition(uint32_t handle, float seconds) { return Audio().SetPosition(handle, seconds); }

bool CVideoSoundOutput::SetRepeatCount(uint32_t handle, int repeatCount)
{
    return Audio().SetRepeatCount(handle, repeatCount);
}

} // namespace kx::core
