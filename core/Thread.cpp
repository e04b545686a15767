/*
 * Sleeps and starts detached threads, turning std::thread's creation error into a log line and
 * false.
 */
#include "core/Thread.h"

#include "core/diag/Logger.h"

#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

namespace kx::core {

void Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool StartThread(ThreadFunction function, void* argument)
{
    if (!function)
        return false;
    try {
        // The catch below covers only the thread's creation: an exception that leaves function on
        // the new thread calls std::terminate.
        std::thread([function, argument] { function(argument); }).detach();
        return true;
    } catch (const std::system_error& e) {
        KX_LOG("core", diag::LogError, "StartThread failed: %s", e.what());
        return false;
    }
}

} // namespace kx::core
