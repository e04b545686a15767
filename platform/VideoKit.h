#pragma once
// The video-playback kit: clips decoded from Ogg Theora on one worker thread into a bounded queue of 32-bit
// frames (blue, green, red, alpha bytes: red in bits 16 to 23). The game supplies where the bytes come from,
// and may supply an audio interface that also serves as a clip's clock.

#include <cstdint>
#include <memory>
#include <string>

namespace kx::platform {

class CVideoClip;

// A clip's bytes. Read and Seek are called from the kit's worker thread, never at the same time as each other.
class IVideoDataSource {
public:
    virtual ~IVideoDataSource() = default;
    // Copies up to count bytes from the read position and advances it; 0 at the end.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual std::string Describe() const = 0;
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Size() const = 0;
    virtual uint64_t Tell() const = 0;
};

// A clip's clock, in seconds. The kit's own one runs on the updates it gets.
class IVideoTimer {
public:
    virtual ~IVideoTimer() = default;
    virtual float GetTime() const = 0;
    virtual void Update(float seconds) = 0;
    virtual void Pause() = 0;
    virtual void Play() = 0;
    virtual bool IsPaused() const = 0;
    virtual void Stop() = 0;
    virtual void Seek(float seconds) = 0;
};

// The kit's clock: time advances by every update unless paused.
class CVideoTimer : public IVideoTimer {
public:
    float GetTime() const override { return m_time; }
    void Update(float seconds) override;
    void Pause() override { m_paused = true; }
    void Play() override { m_paused = false; }
    bool IsPaused() const override { return m_paused; }
    void Stop() override;
    void Seek(float seconds) override { m_time = seconds; }

private:
    float m_time = 0;
    bool m_paused = false;
};

// Receives a clip's decoded sound, channel by channel.
class IVideoAudioInterface {
public:
    virtual ~IVideoAudioInterface() = default;
    virtual void InsertData(const float* const* channels, int sampleCount) = 0;
    // The sound data has ended: whatever is buffered goes out.
    virtual void Flush() {}
};

class IVideoAudioInterfaceFactory {
public:
    virtual ~IVideoAudioInterfaceFactory() = default;
    // Called on the main thread when a clip with a sound track is created; null leaves the clip silent.
    virtual std::unique_ptr<IVideoAudioInterface> Create(CVideoClip& clip, int channels, int rate) = 0;
};

enum class VideoOutputMode { Bgrx = 2 };

} // namespace kx::platform
