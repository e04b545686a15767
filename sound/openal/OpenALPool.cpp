#include "sound/openal/OpenALPool.h"

#include "core/diag/Logger.h"
#include "sound/SoundMessages.h"
#include "sound/openal/ALCheck.h"
#include "sound/openal/DeviceChangeNotifier.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace kx::sound {

namespace {

ALCdevice* g_device = nullptr;
// The device watcher's thread opens and closes the context on a device change while the game's thread asks whether
// there is sound and starts sounds: the one writer publishes it, the readers see it whole.
std::atomic<ALCcontext*> g_context{nullptr};
COpenALPool* g_pool = nullptr;
std::atomic<COpenALPool::StereoPanning> g_stereoPanning{COpenALPool::StereoPanning::None};

COpenALPool::StereoPanning FindStereoPanning()
{
    if (alIsExtensionPresent("AL_EXT_STEREO_ANGLES"))
        return COpenALPool::StereoPanning::Angles;
    if (alIsExtensionPresent("AL_SOFT_source_spatialize"))
        return COpenALPool::StereoPanning::Spatialize;
    // Once per process: a device change finds the same library.
    static std::once_flag logged;
    std::call_once(logged, [] {
        KX_LOG("sound", diag::LogWarning,
               "the OpenAL library cannot pan stereo sources: their balance stays centred (mono sources are placed)");
    });
    return COpenALPool::StereoPanning::None;
}

uint64_t ThreadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

COpenALPool::Clock& ClockSource()
{
    static COpenALPool::Clock clock = &SteadyMilliseconds;
    return clock;
}

} // namespace

void COpenALPool::SetClock(Clock clock) { ClockSource() = clock ? std::move(clock) : Clock(&SteadyMilliseconds); }

bool COpenALPool::Init(bool createPool, bool quiet)
{
    bool available = false;
    if (!g_device)
        g_device = alcOpenDevice(nullptr);
    if (!g_device) {
        // No output device is an ordinary state of a Linux machine: the game runs silent. A modal box at every
        // start would stop it, so the warning goes to the log only.
        if (!quiet)
            KX_LOG("sound", diag::LogWarning, "%s Sound is off until a device appears.", NoDeviceText);
    } else if (!g_context) {
        // Published once it is current and its listener set: the game's thread plays on any context it sees.
        ALCcontext* context = alcCreateContext(g_device, nullptr);
        if (CheckALCError(g_device, __FILE__, __LINE__) && context) {
            alcMakeContextCurrent(context);
            const ALfloat zero[3] = {0, 0, 0};
            const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
            alListenerfv(AL_POSITION, zero);
            alListenerfv(AL_VELOCITY, zero);
            alListenerfv(AL_ORIENTATION, orientation);
            g_stereoPanning = FindStereoPanning();
            g_context = context;
            available = true;
        }
    } else {
        available = true;
    }
    if (createPool) {
        MarkMainThread();
        if (!g_pool)
            g_pool = new COpenALPool();
        DeviceChangeNotifier::Instance().SetCallback(&COpenALPool::ResetDevice);
        // Also without a device: one that appears later is then opened.
        DeviceChangeNotifier::Instance().SetDeviceMissing(!available);
        DeviceChangeNotifier::Instance().Watch(true);
    }
    return available;
}

void COpenALPool::Shutdown(bool destroyPool)
{
    if (destroyPool) {
        // The watch first: a device change must not start while the pool goes away.
        DeviceChangeNotifier::Instance().Watch(false);
        DeviceChangeNotifier::Instance().SetCallback(nullptr);
        delete g_pool;
        g_pool = nullptr;
    }
    if (g_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(g_context);
        g_context = nullptr;
    }
    if (g_device) {
        alcCloseDevice(g_device);
        g_device = nullptr;
    }
}

COpenALPool* COpenALPool::Instance() { return g_pool; }

COpenALPool::StereoPanning COpenALPool::GetStereoPanning() { return g_stereoPanning; }

bool COpenALPool::IsAudioAvailable() { return g_context != nullptr; }

COpenALPool::COpenALPool()
{
    if (g_context) {
        for (COpenALChannel& channel : m_channels)
            channel.CreateDeviceObjects();
        StartThread();
    }
}

COpenALPool::~COpenALPool()
{
    StopThread();
    for (COpenALChannel& channel : m_channels)
        channel.Stop();
    for (COpenALChannel& channel : m_channels)
        channel.DeleteDeviceObjects();
}

void COpenALPool::StartThread()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            const uint64_t start = ThreadCpuNanoseconds();
            UpdateAll();
            m_updateCpuNs += ThreadCpuNanoseconds() - start;
            std::this_thread::sleep_for(std::chrono::milliseconds(UpdatePeriodMs));
        }
    });
}

void COpenALPool::StopThread()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

COpenALChannel* COpenALPool::AcquireChannel(const char* path, const char* soundId)
{
    if (!g_context || !path)
        return nullptr;
    for (COpenALChannel& channel : m_channels) {
        if (channel.IsBusy())
            continue;
        return channel.Open(path) ? &channel : nullptr;
    }
    char text[128];
    std::snprintf(text, sizeof text, PoolFullFormat, ChannelCount);
    ReportRefusedPlay(soundId, "all " + std::to_string(ChannelCount) + " channels are playing", "Error", text);
    return nullptr;
}

void COpenALPool::ReleaseChannel(COpenALChannel* channel)
{
    if (channel)
        channel->Close();
}

int COpenALPool::GetBusyChannelCount() const
{
    int count = 0;
    for (const COpenALChannel& channel : m_channels)
        count += channel.IsBusy() ? 1 : 0;
    return count;
}

void COpenALPool::UpdateAll()
{
    core::CCriticalSection::CScope lock(m_lock);
    for (COpenALChannel& channel : m_channels)
        channel.Refill();
}

void COpenALPool::SuspendAll()
{
    m_lock.Enter();
    const uint32_t now = ClockSource()();
    for (COpenALChannel& channel : m_channels)
        channel.Suspend(now);
}

void COpenALPool::ResumeAll()
{
    const uint32_t now = ClockSource()();
    const bool ready = g_context != nullptr;
    for (COpenALChannel& channel : m_channels)
        channel.ResumeAfterReset(now, ready);
    m_lock.Leave();
    if (ready)
        StartThread();
}

void COpenALPool::ResetDevice()
{
    COpenALPool* pool = g_pool;
    if (!pool)
        return;
    const bool wasMissing = DeviceChangeNotifier::Instance().IsDeviceMissing();
    pool->SuspendAll();
    Shutdown(false);
    // Retries while no device is there run every second: only their success is logged.
    const bool ready = Init(false, wasMissing);
    pool->ResumeAll();
    DeviceChangeNotifier::Instance().SetDeviceMissing(!ready);
    if (ready || !wasMissing)
        KX_LOG("sound", diag::LogInfo,
               ready ? (wasMissing ? "sound device opened" : "sound moved to the new default device")
                     : "no audio device after the change");
}

} // namespace kx::sound
