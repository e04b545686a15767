#pragma once
// The one way from videos and movies to the sound system: the declared sounds that play along with them and
// the audio back end's output streams for the video kit. The game connects it to its audio manager; without
// a connection every video and movie is silent.

#include <cstdint>
#include <string_view>

namespace kx::graphics {

class IVideoSound {
public:
    virtual ~IVideoSound() = default;

    // A declared sound; -2 keeps the declaration's value of a setting. 0 when it cannot start.
    virtual uint32_t Play(std::string_view soundId, float volume, float balance, int priority, int repeatCount,
                          float speed) = 0;
    virtual bool PauseSound(uint32_t handle, bool pause) = 0;
    virtual bool Stop(uint32_t handle, float fadeTime) = 0;
    virtual bool SetPosition(uint32_t handle, float seconds) = 0;
    virtual bool SetRepeatCount(uint32_t handle, int repeatCount) = 0;

    // Output streams for the sound tracks of kit clips: this system's back end opens none, so these do nothing
    // unless a game provides them. Samples are submitted from the kit's worker thread.
    virtual void* OpenStream(int rate, int channels) { return nullptr; }
    virtual void SetStreamVolume(void* stream, float volume) {}
    virtual void StartStream(void* stream) {}
    virtual void StopStream(void* stream) {}
    virtual void PauseStream(void* stream) {}
    virtual void SubmitSamples(void* stream, const float* interleaved, int frameCount) {}
    virtual double GetStreamPosition(void* stream) { return 0.0; }
    virtual void SeekStream(void* stream, float seconds) {}
    virtual void CloseStream(void* stream) {}

    // The connection in force (null: none); the caller keeps the object alive while it is set.
    static void Set(IVideoSound* sound);
    static IVideoSound* Get();
};

} // namespace kx::graphics
