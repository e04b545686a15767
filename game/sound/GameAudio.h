#pragma once
// The calls the game's music and ambient sounds make on the audio manager, behind one seam so that their
// timing can be checked against a recording double. CAudioManagerAudio is the real one.

#include "core/text/String.h"

#include <cstdint>

namespace game {

class IGameAudio {
public:
    using Name = kx::String<char, 88>;

    virtual ~IGameAudio() = default;
    // −2 in a number keeps the declared sound's own value; 0 when the sound cannot start.
    virtual uint32_t Play(const Name& name, float balance, float volume, int priority, int repeat, float speed) = 0;
    virtual bool Stop(uint32_t id, float fade) = 0;
    virtual bool Stop(const Name& name, float fade) = 0;
    virtual bool SetVolume(uint32_t id, float volume, float time, float delay) = 0;
    virtual bool IsSound(uint32_t id) const = 0;
    // The declared sound's volume, 0 when undeclared.
    virtual float GetVolume(const Name& name) const = 0;
    // Milliseconds; 0 when undeclared, below 0 while the length is not known yet.
    virtual double GetLength(const Name& name) const = 0;
    virtual void SetGroupVolume(const Name& group, float volume) = 0;
};

} // namespace game
