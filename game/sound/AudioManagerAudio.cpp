/*
 * Forwards each call of the game's audio interface to an audio manager, with arguments and results
 * unchanged. Each method goes through Manager(), which picks the target, so no other method needs
 * to know which manager is in use.
 */
#include "game/sound/AudioManagerAudio.h"

#include "sound/AudioManager.h"

namespace game {

CAudioManagerAudio& CAudioManagerAudio::Instance()
{
    // Built on the first call and with no manager given, so it holds nothing that must be released
    // at exit.
    static CAudioManagerAudio audio;
    return audio;
}

kx::core::CAudioManager& CAudioManagerAudio::Manager() const
{
    // The pointer is not owned: a manager passed in must outlive this object.
    return m_manager ? *m_manager : kx::core::CAudioManager::Instance();
}

uint32_t CAudioManagerAudio::Play(const Name& name, float balance, float volume, int priority, int repeat, float speed)
{
    return Manager().Play(name, balance, volume, priority, repeat, speed);
}

bool CAudioManagerAudio::Stop(uint32_t id, float fade) { return Manager().Stop(id, fade); }

bool CAudioManagerAudio::Stop(const Name& name, float fade) { return Manager().Stop(name, fade); }

bool CAudioManagerAudio::SetVolume(uint32_t id, float volume, float time, float delay)
{
    return Manager().SetVolume(id, volume, time, delay);
}

bool CAudioManagerAudio::IsSound(uint32_t id) const { return Manager().IsSound(id); }

float CAudioManagerAudio::GetVolume(const Name& name) const { return Manager().GetVolume(name); }

double CAudioManagerAudio::GetLength(const Name& name) const { return Manager().GetLength(name); }

void CAudioManagerAudio::SetGroupVolume(const Name& group, float volume) { Manager().SetGroupVolume(group, volume); }

} // namespace game
