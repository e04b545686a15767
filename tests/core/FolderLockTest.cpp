// The lock that keeps a second copy of the game off a player's data: one holder per folder, however its path
// reaches it. Two locks of one process conflict as two processes' do (an flock belongs to its open folder).
#include "core/files/FolderLock.h"

#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

using kx::core::CFolderLock;
namespace fs = std::filesystem;

// The data folder on "another disk", reached through a link left where it was, and a link to that link.
struct MovedDataFolder {
    MovedDataFolder()
    {
        fs::create_directories(real);
        fs::create_symlink(real, link);
        fs::create_symlink(link, linkToLink);
    }
    kx::test::CScratchFolder scratch;
    const fs::path real = fs::canonical(scratch.Path()) / "disk" / "KxDemo";
    const fs::path link = scratch.Path() / "KxDemo";
    const fs::path linkToLink = scratch.Path() / "again";
};

TEST(FolderLock, AFolderIsHeldOnceWhicheverPathReachesIt)
{
    MovedDataFolder data;
    const fs::path paths[] = {data.real, data.link, data.linkToLink};
    for (const fs::path& first : paths) {
        CFolderLock held;
        ASSERT_EQ(held.Take(first), CFolderLock::Result::Taken) << first << ": " << held.Problem();
        // The folder the game goes on to use is the one locked, whatever the link names later.
        EXPECT_EQ(held.Folder(), data.real) << first;
        for (const fs::path& second : paths) {
            CFolderLock other;
            EXPECT_EQ(other.Take(second), CFolderLock::Result::Held) << first << " then " << second;
            EXPECT_FALSE(other.IsTaken());
        }
    }
    // Released with its holder.
    CFolderLock after;
    EXPECT_EQ(after.Take(data.link), CFolderLock::Result::Taken);
}

TEST(FolderLock, AFolderThatCannotBeReachedIsUnlockableAndSaysWhy)
{
    MovedDataFolder data;
    fs::remove(data.real);
    const fs::path file = data.scratch.Path() / "file";
    std::fclose(std::fopen(file.c_str(), "w"));
    for (const fs::path& path : {data.link, data.scratch.Path() / "missing", file}) {
        CFolderLock lock;
        EXPECT_EQ(lock.Take(path), CFolderLock::Result::Unlockable) << path;
        EXPECT_FALSE(lock.IsTaken());
        EXPECT_FALSE(lock.Problem().empty()) << path;
    }
}

} // namespace
