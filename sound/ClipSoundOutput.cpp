/*
 * Passes the sound calls of clips on to an audio manager. The manager is resolved anew at each
 * call: the one given to the constructor, or the process-wide one when that was null. Nothing else
 * is kept here, so sound handles go through unchanged.
 */
#include "sound/ClipSoundOutput.h"

#include "sound/AudioManager.h"

namespace kx::core {

CAudioManager& CClipSoundOutput::Audio() const { return m_audio ? *m_audio : CAudioManager::Instance(); }

CClipSoundOutput& CClipSoundOutput::Instance()
{
    static CClipSoundOutput output;
    return output;
}

// Every argument is −2, which keeps the value declared for the sound.
uint32_t CClipSoundOutput::Play(const misc::anim::ClipId& id) { return Audio().Play(id, -2.0f, -2.0f, -2, -2, -2.0f); }

bool CClipSoundOutput::IsSound(uint32_t handle) { return Audio().IsSound(handle); }

void CClipSoundOutput::PauseSound(uint32_t handle, bool pause) { Audio().PauseSound(handle, pause); }

void CClipSoundOutput::Stop(uint32_t handle, float fadeTime) { Audio().Stop(handle, fadeTime); }

// The two zeros make the change immediate, not a fade.
void CClipSoundOutput::SetVolume(uint32_t handle, float volume) { Audio().SetVolume(handle, volume, 0.0f, 0.0f); }

float CClipSoundOutput::GetMaxVolume(uint32_t handle) { return Audio().GetMaxVolume(handle); }

double CClipSoundOutput::GetLength(const misc::anim::ClipId& id) { return Audio().GetLength(id); }

double CClipSoundOutput::GetPlayingLength(uint32_t handle) { return Audio().GetLength(handle); }

int CClipSoundOutput::GetRepeatCount(const misc::anim::ClipId& id) { return Audio().GetRepeatCount(id); }

void CClipSoundOutput::SetPosition(uint32_t handle, float seconds) { Audio().SetPosition(handle, seconds); }

} // namespace kx::core
