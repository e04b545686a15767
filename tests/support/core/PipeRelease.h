#pragma once
// For the tests that a named pipe is never waited on: while it lives, a reader blocked on the pipe (the fault) is let
// go once the wait is given up (30 s, far past any read that does not wait, however loaded the machine), by a writer
// that opens the pipe (a blocked writer by a reader), so that the test ends and fails instead of hanging. Released()
// says whether the wait was given up.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace kx::test {

class CPipeRelease {
public:
    explicit CPipeRelease(std::string pipe) : m_pipe(std::move(pipe)), m_thread([this] { Watch(); }) {}
    ~CPipeRelease()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CPipeRelease(const CPipeRelease&) = delete;
    CPipeRelease& operator=(const CPipeRelease&) = delete;

    bool Released() const { return m_released; }

private:
    void Watch()
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; }))
            return;
        m_released = true;
        // A blocked open for reading ends when a writer opens the pipe, one for writing when a reader does; the opens
        // after it may block too.
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; })) {
            for (const int mode : {O_WRONLY, O_RDONLY}) {
                const int end = ::open(m_pipe.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
                if (end >= 0)
                    ::close(end);
            }
        }
    }

    std::string m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

} // namespace kx::test
