#pragma once
// Calls one registered function when the system's default output device becomes a different one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kx::sound {

class CDefaultAudioDeviceWatcher;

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
    // While no output device is open, every poll calls the callback so that it can try to open one: a device
    // that appears later (headphones, a sound server started after the game) has the same default name.
    void SetDeviceMissing(bool missing) { m_deviceMissing = missing; }
    bool IsDeviceMissing() const { return m_deviceMissing; }
    // The polls so far that called the callback to try a missing device, counted once the callback has returned:
    // how a caller sees that retries happen (and what they did) without timing them.
    uint64_t GetMissingDeviceRetries() const { return m_missingDeviceRetries; }
    // Starts (or with false stops and joins) the watching thread of the process-wide notifier.
    void Watch(bool watch);

    // A report of the current default device: the callback runs when it names another device than the last
    // report. An empty id (no device left) is remembered without a call; the next real device triggers one.
    void OnDefaultDeviceChanged(const std::string& deviceId);

private:
    void OnPoll();

    Callback m_callback = nullptr;
    std::atomic<bool> m_deviceMissing{false};
    std::atomic<uint64_t> m_missingDeviceRetries{0};
    std::string m_lastDefaultId;
    std::mutex m_mutex;
    std::unique_ptr<CDefaultAudioDeviceWatcher> m_watcher;
};

} // namespace kx::sound
