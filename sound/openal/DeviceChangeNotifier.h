#pragma once
// Calls one registered function when the system's default output device becomes a different one.

#include <memory>
#include <mutex>
#include <string>

namespace kx::platform {
class CDefaultAudioDeviceWatcher;
}

namespace kx::sound {

class DeviceChangeNotifier {
public:
    using Callback = void (*)();

    // The process-wide notifier; it starts watching the default device when a callback is first set.
    static DeviceChangeNotifier& Instance();

    DeviceChangeNotifier() = default;
    ~DeviceChangeNotifier();
    DeviceChangeNotifier(const DeviceChangeNotifier&) = delete;
    DeviceChangeNotifier& operator=(const DeviceChangeNotifier&) = delete;

    void SetCallback(Callback callback);
    // Starts (or with false stops and joins) the watching thread of the process-wide notifier.
    void Watch(bool watch);

    // A report of the current default device: the callback runs when it names another device than the last
    // report. An empty id (no device left) is remembered without a call; the next real device triggers one.
    void OnDefaultDeviceChanged(const std::string& deviceId);
    const std::string& GetLastDefaultId() const { return m_lastDefaultId; }

private:
    Callback m_callback = nullptr;
    std::string m_lastDefaultId;
    std::mutex m_mutex;
    std::unique_ptr<platform::CDefaultAudioDeviceWatcher> m_watcher;
};

} // namespace kx::sound
