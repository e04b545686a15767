#pragma once
// One playback channel of the pool: an OpenAL source fed from a ring of four buffers that the pool's
// thread refills with PCM from the channel's Ogg Vorbis decoder.

#include "core/CriticalSection.h"
#include "sound/vorbis/OggStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kx::sound {

class COpenALChannel {
public:
    enum State : int { Playing = 0, Paused = 1, Stopped = 2 };
    static constexpr uint32_t ChunkSize = 8192;
    static constexpr int BufferCount = 4;

    COpenALChannel();
    ~COpenALChannel();
    COpenALChannel(const COpenALChannel&) = delete;
    COpenALChannel& operator=(const COpenALChannel&) = delete;

    bool Open(const std::string& path);
    void Close();
    // Busy while a stream is open in it; only the main thread opens and closes streams.
    bool IsBusy() const { return m_decoder->IsOpen(); }
    bool IsStopped() const { return m_state == Stopped; }
    int GetState() const { return m_state; }
    void Start();
    void Pause();
    void Resume();
    void Stop();
    // The streaming step, on the pool's thread.
    void Refill();
    void CheckEnd();
    void SetLooping(bool looping);
    bool SetGain(float gain);
    float GetGain() const { return m_gain; }
    // -1 all left .. 1 all right: a mono stream is placed on the listener's x axis, a stereo one has its two
    // channels turned towards that side.
    void SetBalance(float balance);
    float GetBalance() const { return m_balance; }
    // Seconds played since the start of the stream (or of the last seek target); grows across loops.
    double GetPosition();
    // A paused channel stays paused, and plays from the new position once resumed.
    void SetPosition(double seconds);
    double GetDuration();

    // The device-change path: Suspend takes the channel lock and keeps it until ResumeAfterReset.
    void CreateDeviceObjects();
    void Suspend(uint32_t now);
    void ResumeAfterReset(uint32_t now, bool deviceReady);
    void DeleteDeviceObjects();

private:
    uint32_t FillChunk(uint8_t* block, uint32_t size);
    // Queues the first buffers of a stopped channel; play false leaves it paused before its first sample.
    void StartLocked(bool play);
    int Format() const;
    void ApplyBalanceLocked();
    void StopLocked();

    std::unique_ptr<COggStream> m_decoder;
    unsigned m_buffers[BufferCount] = {};
    int m_nextBuffer = -1;
    unsigned m_source = 0;
    bool m_hasDeviceObjects = false;
    std::atomic<int> m_state{Stopped};
    bool m_looping = false;
    double m_timeOffset = 0;
    float m_gain = 1.0f;
    float m_balance = 0.0f;
    bool m_resumeAfterReset = false;
    bool m_pausedAtSuspend = false;
    double m_savedTime = 0;
    uint32_t m_suspendTime = 0;
    core::CCriticalSection m_lock;
};

} // namespace kx::sound
