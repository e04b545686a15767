// The file watcher: polled and threaded watching of rewritten files, and watching switched off.

#include "core/files/FileWatcher.h"

#include "tests/core/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using kx::misc::CFileWatcher;
using kx::test::CScratchFolder;
using kx::test::WriteFileBytes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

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

TEST(FileWatcher, ThreadedModeReportsARewriteOnItsOwn)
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
    // The watch looks once a second: a minute bounds the wait on a loaded machine, and a watcher that does not look on
    // its own (or took the period for seconds) reports nothing within it.
    Rewrite("a.lua", "two!");
    const auto start = Clock::now();
    while (!watcher.IsFilesChanged() && Clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::u16string>{u"a.lua"});

    // Stopping without waiting leaves nothing that blocks watching the same file again, even while the stopped
    // watch's thread is still ending: the new watch reports the next rewrite.
    watcher.ResetChanges();
    watcher.ClearWatches(false);
    ASSERT_TRUE(watcher.WatchFile(u"a.lua"));
    EXPECT_FALSE(watcher.IsFilesChanged());
    Rewrite("a.lua", "three!!");
    const auto again = Clock::now();
    while (!watcher.IsFilesChanged() && Clock::now() - again < milliseconds(30000))
        std::this_thread::sleep_for(milliseconds(20));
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
