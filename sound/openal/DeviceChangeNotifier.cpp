/*
 * Turns the watcher's readings of the default device into calls of one plain function, made on the
 * watcher's thread. A changed id arrives through one path; the other retries after each reading
 * while the device is marked missing. The mutex guards the callback and the last id, and is
 * released before the callback runs.
 */
#include "sound/openal/DeviceChangeNotifier.h"

#include "core/diag/Logger.h"
#include "sound/openal/DefaultAudioDeviceWatcher.h"

namespace kx::sound {

DeviceChangeNotifier& DeviceChangeNotifier::Instance()
{
    static DeviceChangeNotifier notifier;
    return notifier;
}

DeviceChangeNotifier::~DeviceChangeNotifier() { Watch(false); }

void DeviceChangeNotifier::SetCallback(Callback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = callback;
}

void DeviceChangeNotifier::Watch(bool watch)
{
    if (!watch) {
        // Destroying the watcher joins its thread, so the callback must not itself call this.
        m_watcher.reset();
        return;
    }
    if (m_watcher)
        return;
    m_watcher = std::make_unique<CDefaultAudioDeviceWatcher>(
        [this](const std::string& id) { OnDefaultDeviceChanged(id); }, 1000, CDefaultAudioDeviceWatcher::IdSource(),
        [this] { OnPoll(); });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastDefaultId = m_watcher->GetInitialId();
}

void DeviceChangeNotifier::OnPoll()
{
    if (!m_deviceMissing)
        return;
    Callback callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_callback;
    }
    if (callback) {
        callback();
        ++m_missingDeviceRetries;
    }
}

void DeviceChangeNotifier::OnDefaultDeviceChanged(const std::string& deviceId)
{
    Callback callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (deviceId == m_lastDefaultId)
            return;
        // Stored even when empty: after "A", "", "A" the second "A" counts as a change and calls
        // back.
        m_lastDefaultId = deviceId;
        if (deviceId.empty())
            return;
        callback = m_callback;
    }
    KX_LOG("sound", diag::LogInfo, "default audio device changed to \"%s\"", deviceId.c_str());
    if (callback)
        callback();
}

} // namespace kx::sound
