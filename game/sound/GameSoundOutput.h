#pragma once
// The options' volumes applied to the game's sound: the music volume to the track manager, the group
// volumes to the audio manager. Video playback takes its volume from here once it is part of the game.

#include "game/player/options/OptionsSoundOutput.h"

namespace game {

class CGameSoundOutput final : public IOptionsSoundOutput {
public:
    static CGameSoundOutput& Instance();

    void SetTracksVolume(float volume) override;
    void SetGroupVolume(const char* group, float volume) override;
    void SetVideoVolume(float volume) override { m_videoVolume = volume; }
    float GetVideoVolume() const { return m_videoVolume; }

private:
    float m_videoVolume = 100;
};

} // namespace game
