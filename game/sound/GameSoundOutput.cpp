/*
 * Forwards volumes to the process-wide track and audio managers and keeps no copy of them in this
 * code.
 */
#include "game/sound/GameSoundOutput.h"

#include "game/sound/AudioManagerAudio.h"
#include "game/sound/TrackManager.h"

namespace game {

CGameSoundOutput& CGameSoundOutput::Instance()
{
    static CGameSoundOutput output;
    return output;
}

void CGameSoundOutput::SetTracksVolume(float volume) { CTrackManager::Instance().SetVolume(volume); }

void CGameSoundOutput::SetGroupVolume(const char* group, float volume)
{
    // A null group is passed on as the empty name.
    CAudioManagerAudio::Instance().SetGroupVolume(IGameAudio::Name(group ? group : ""), volume);
}

} // namespace game
