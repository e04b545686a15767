#include "core/files/FileWatcher.h"
#include "core/time/FrameLimiter.h"

#include "tests/core/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using kx::core::CFrameLimiter;
using kx::misc::CFileWatcher;
using kx::test::CScratchFolder;
using kx::test::WriteFileBytes;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST(FrameLimiter, PacesALoopAtTheRequestedRate)
{
    CFrameLimiter limiter;
    auto start = Clock::now();
    limiter.Wait(); // off: no wait
    EXPECT_LT(MsSince(start), 5);

    limiter.SetFPS(60);
    EXPECT_EQ(limiter.GetInterval(), 16u);
    limiter.Wait();
    start = Clock::now();
    for (int i = 0; i < 30; ++i)
        limiter.Wait();
    const double elapsed = MsSince(start);
    EXPECT_GT(elapsed, 30 * 16 * 0.9);
    EXPECT_LT(elapsed, 30 * 16 * 3.0); // tolerant: shared, sanitised machines

    limiter.SetFPS(30);
    EXPECT_TRUE(limiter.IsRunning());
    EXPECT_EQ(limiter.GetInterval(), 33u);
    limiter.SetFPS(2000); // above 1000: interval 0, stopped
    EXPECT_FALSE(limiter.IsRunning());
    start = Clock::now();
    limiter.Wait();
    EXPECT_LT(MsSince(start), 5);
}

TEST(FrameLimiter, ASlowLoopGetsNoBurstOfQueuedSignals)
{
    CFrameLimiter limiter;
    limiter.SetFPS(20); // 50 ms
    std::this_thread::sleep_for(std::chrono::milliseconds(180));
    auto start = Clock::now();
    limiter.Wait(); // one signal is pending
    EXPECT_LT(MsSince(start), 25);
    // But only one: the next two waits need at least one full fresh interval between them.
    start = Clock::now();
    limiter.Wait();
    limiter.Wait();
    EXPECT_GT(MsSince(start), 40);
    limiter.Stop();
    EXPECT_EQ(limiter.GetInterval(), 0u);
}

// Rewrites the file so that its size and time both change.
void Rewrite(const std::filesystem::path& path, const std::string& text)
{
    WriteFileBytes(path, text);
    const auto t = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, t + std::chrono::seconds(5));
}

TEST(FileWatcher, PolledModeReportsARewriteAndForgetsItOnReset)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    WriteFileBytes("a.lua", "one");
    CFileWatcher watcher(false, 0);
    ASSERT_TRUE(watcher.WatchFile(u"a.lua"));
    EXPECT_TRUE(watcher.WatchFile(u"a.lua"));
    EXPECT_EQ(watcher.WatchCount(), 1u);
    EXPECT_FALSE(watcher.IsFilesChanged());
    Rewrite("a.lua", "two!");
    EXPECT_TRUE(watcher.IsFilesChanged());
    EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::u16string>{u"a.lua"});
    watcher.ResetChanges();
    EXPECT_FALSE(watcher.IsFilesChanged());

    EXPECT_FALSE(watcher.WatchFile(u"missing.lua"));
    EXPECT_FALSE(watcher.WatchFile(u"also-missing.lua", true));
    watcher.ResetChanges();
    ASSERT_TRUE(watcher.WatchFile(u"a.lua") && watcher.WatchFile(u"a.lua", true));

    CFileWatcher slow(false, 60000); // nothing is looked at before the interval has passed
    ASSERT_TRUE(slow.WatchFile(u"a.lua"));
    Rewrite("a.lua", "three!!");
    EXPECT_FALSE(slow.IsFilesChanged());
    EXPECT_FALSE(slow.WatchFile(u"new.lua", true));
}

TEST(FileWatcher, ThreadedModeReportsARewriteWithinAboutASecond)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    WriteFileBytes("a.lua", "one");
    CFileWatcher watcher(true, 1000);
    ASSERT_TRUE(watcher.WatchFile(u"a.lua"));
    EXPECT_TRUE(watcher.WatchFile(u"missing.lua")); // accepted, never reported
    EXPECT_TRUE(watcher.WatchFile(u"preset.lua", true));
    EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::u16string>{u"preset.lua"});
    watcher.ResetChanges();
    // At once: the first stamp was taken when the watch began.
    Rewrite("a.lua", "two!");
    const auto start = Clock::now();
    while (!watcher.IsFilesChanged() && MsSince(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::u16string>{u"a.lua"});
    EXPECT_LT(MsSince(start), 2500);

    // Stopping without waiting leaves nothing that blocks watching the same file again, even while the stopped
    // watch's thread is still ending: the new watch reports the next rewrite.
    watcher.ResetChanges();
    watcher.ClearWatches(false);
    ASSERT_TRUE(watcher.WatchFile(u"a.lua"));
    EXPECT_FALSE(watcher.IsFilesChanged());
    Rewrite("a.lua", "three!!");
    const auto again = Clock::now();
    while (!watcher.IsFilesChanged() && MsSince(again) < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::u16string>{u"a.lua"});
    watcher.ClearWatches(true);
    EXPECT_EQ(watcher.WatchCount(), 0u);
    EXPECT_FALSE(watcher.IsFilesChanged());
}

TEST(FileWatcher, DisabledWatchingRefusesEveryFile)
{
    CScratchFolder dir{CScratchFolder::Enter, "kx_files"};
    WriteFileBytes("a.lua", "one");
    CFileWatcher::DisableFileWatching(true);
    CFileWatcher watcher(true, 1000);
    EXPECT_FALSE(watcher.WatchFile(u"a.lua", true));
    EXPECT_EQ(watcher.WatchCount(), 0u);
    EXPECT_FALSE(watcher.IsFilesChanged());
    CFileWatcher::DisableFileWatching(false);
    EXPECT_TRUE(watcher.WatchFile(u"a.lua"));
}

} // namespace
