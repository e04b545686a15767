// The default-device notifier's de-duplication and the polling watcher behind it.
#include "sound/openal/DefaultAudioDeviceWatcher.h"
#include "sound/openal/DeviceChangeNotifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

int g_calls = 0;
void Count() { ++g_calls; }

} // namespace

TEST(DeviceChangeNotifier, CallsOncePerNewDefaultDevice)
{
    kx::sound::DeviceChangeNotifier notifier;
    notifier.SetCallback(&Count);
    // The counter is global, so it is reset here for repeated runs in one process.
    g_calls = 0;
    // The calls field is a running total, not a count per step. The empty id adds nothing but
    // still clears the remembered device: speakers was the last real one, yet its return raises
    // the total from 3 to 4.
    struct Step {
        const char* id;
        int calls;
    } steps[] = {
        {"speakers", 1},   {"speakers", 1}, {"speakers", 1}, // one change reported several times
        {"headphones", 2}, {"speakers", 3},                  // away and back: two calls
        {"", 3},                                             // no device left: nothing to move to
        {"speakers", 4},                                     // the next real device moves sound again
    };
    for (const Step& step : steps) {
        notifier.OnDefaultDeviceChanged(step.id);
        EXPECT_EQ(g_calls, step.calls) << "after \"" << step.id << "\"";
    }
    // With the callback removed, even a new id must leave the total at 4.
    notifier.SetCallback(nullptr);
    notifier.OnDefaultDeviceChanged("other");
    EXPECT_EQ(g_calls, 4);
}

TEST(DefaultAudioDeviceWatcher, ReportsChangesButNotTheStartingDevice)
{
    const std::vector<std::string> readings = {"a", "a", "b", "b", "b", "c", "c"};
    // Atomic because the watcher's thread advances it while the test's loop below reads it.
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::vector<std::string> reported;
    {
        kx::sound::CDefaultAudioDeviceWatcher watcher(
            [&](const std::string& id) {
                std::lock_guard<std::mutex> lock(mutex);
                reported.push_back(id);
            },
            2,
            [&] {
                const size_t i = next++;
                // Readings past the end repeat the last "c", so extra polls bring no further
                // change.
                return readings[std::min(i, readings.size() - 1)];
            });
        EXPECT_EQ(watcher.GetInitialId(), "a");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The index grows before a reading is handed back, so reaching the list's size alone would
        // not show that the last one was handled. Two further polls do, and the deadline keeps a
        // stalled watcher from hanging the test.
        while (next < readings.size() + 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } // stops and joins
    std::lock_guard<std::mutex> lock(mutex);
    // The seven readings hold two changes, a to b and b to c; the starting "a" and the repeats
    // must not be reported.
    EXPECT_EQ(reported, (std::vector<std::string>{"b", "c"}));
}
