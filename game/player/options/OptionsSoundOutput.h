#pragma once
// Where the options' volumes go when applied: the music tracks, the audio groups ("music", "sound",
// "voice") and video playback. The application plugs in the sound it has.

namespace game {

class IOptionsSoundOutput {
public:
    virtual ~IOptionsSoundOutput() = default;
    virtual void SetTracksVolume(float volume) = 0;
    virtual void SetGroupVolume(const char* group, float volume) = 0;
    virtual void SetVideoVolume(float volume) = 0;
};

} // namespace game
