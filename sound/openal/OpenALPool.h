#pragma once
// The only place that talks to OpenAL: the device and context, 64 channels and the thread that keeps
// their buffer queues filled every 20 ms. A change of the default output device rebuilds the context on
// the new device while every sound keeps its place.

#include "core/CriticalSection.h"
#include "sound/openal/OpenALChannel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace kx::sound {

class COpenALPool {
public:
    static constexpr int ChannelCount = 64;
    static constexpr uint32_t UpdatePeriodMs = 20;
    static constexpr const char* NoDeviceText = "Cannot initialize audio subsystem.";
    static constexpr const char* PoolFullFormat =
        "Total number of concurrently playing sounds exceeded allowed maximum (%i).";
    // Milliseconds from any origin; the device-change path measures how long the change took with it.
    using Clock = std::function<uint32_t()>;

    // Opens the default device and its context; with createPool also the pool and the device-change
    // watch. Whether audio is available.
    // quiet: a failed open logs nothing (the watcher's retries while no device is there).
    static bool Init(bool createPool, bool quiet = false);
    // With destroyPool the pool goes first (its thread is joined); then the context and the device.
    static void Shutdown(bool destroyPool);
    static COpenALPool* Instance();
    static bool IsAudioAvailable();
    // The device-change callback.
    static void ResetDevice();
    static void SetClock(Clock clock);
    // How the current device turns a stereo stream to one side; found when its context is made.
    enum class StereoPanning { None, Angles, Spatialize };
    static StereoPanning GetStereoPanning();

    // Null when the file cannot be opened, or when every channel is busy: that is said with the sound's id (the box
    // once in a run, as a script may play a sound at every frame).
    COpenALChannel* AcquireChannel(const char* path, const char* soundId = nullptr);
    void ReleaseChannel(COpenALChannel* channel);
    int GetBusyChannelCount() const;
    COpenALChannel& GetChannel(int index) { return m_channels[index]; }

    // Processor time the streaming thread has spent in its passes so far.
    double GetUpdateCpuSeconds() const { return m_updateCpuNs.load() / 1e9; }

    void SuspendAll();
    void ResumeAll();
    void UpdateAll();

private:
    COpenALPool();
    ~COpenALPool();
    void StartThread();
    void StopThread();

    COpenALChannel m_channels[ChannelCount];
    core::CCriticalSection m_lock;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_updateCpuNs{0};
    std::thread m_thread;
};

} // namespace kx::sound
