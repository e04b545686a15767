// The default-device watcher on OpenAL Soft: its enumeration extension names the current default output
// device; polling it is the portable way to notice a change (the push notification needs a newer library).

#include "sound/openal/DefaultAudioDeviceWatcher.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>

namespace kx::sound {

std::string CDefaultAudioDeviceWatcher::QueryDefaultDevice()
{
    const ALCchar* name = nullptr;
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE)
        name = alcGetString(nullptr, ALC_DEFAULT_ALL_DEVICES_SPECIFIER);
    else
        name = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    return name ? std::string(name) : std::string();
}

CDefaultAudioDeviceWatcher::CDefaultAudioDeviceWatcher(ChangeHandler onChange, uint32_t periodMs, IdSource source,
                                                       PollHandler onPoll)
    : m_onChange(std::move(onChange)), m_source(source ? std::move(source) : IdSource(&QueryDefaultDevice)),
      m_onPoll(std::move(onPoll)), m_periodMs(periodMs)
{
    m_initialId = m_source();
    m_thread = std::thread([this] { Run(); });
}

CDefaultAudioDeviceWatcher::~CDefaultAudioDeviceWatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CDefaultAudioDeviceWatcher::Run()
{
    std::string last = m_initialId;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(m_periodMs), [this] { return m_stop; })) {
        lock.unlock();
        std::string id = m_source();
        if (id != last) {
            last = id;
            if (m_onChange)
                m_onChange(id);
        }
        if (m_onPoll)
            m_onPoll();
        lock.lock();
    }
}

} // namespace kx::sound
