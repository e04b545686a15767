#pragma once
// Watches which output device the system offers as its default and reports when it becomes another one,
// so that sound can follow headphones being plugged in without the game restarting.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kx::sound {

class CDefaultAudioDeviceWatcher {
public:
    // The default device's id as the audio library names it; empty when there is none.
    using IdSource = std::function<std::string()>;
    // Called on the watcher's thread with each new id.
    using ChangeHandler = std::function<void(const std::string& id)>;

    // The audio library's own answer.
    static std::string QueryDefaultDevice();

    // Called on the watcher's thread after every reading, changed or not.
    using PollHandler = std::function<void()>;

    // Starts the watching thread. The first reading is the starting point and is not reported.
    CDefaultAudioDeviceWatcher(ChangeHandler onChange, uint32_t periodMs = 1000, IdSource source = {},
                               PollHandler onPoll = {});
    // Stops the thread and waits for it.
    ~CDefaultAudioDeviceWatcher();
    CDefaultAudioDeviceWatcher(const CDefaultAudioDeviceWatcher&) = delete;
    CDefaultAudioDeviceWatcher& operator=(const CDefaultAudioDeviceWatcher&) = delete;

    const std::string& GetInitialId() const { return m_initialId; }

private:
    void Run();

    ChangeHandler m_onChange;
    IdSource m_source;
    PollHandler m_onPoll;
    uint32_t m_periodMs;
    std::string m_initialId;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace kx::sound
