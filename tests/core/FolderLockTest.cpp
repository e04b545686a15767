// The lock that keeps a second copy of the game off a player's data: one holder per folder, however its path
// reaches it. Two locks of one process conflict as two processes' do (an flock belongs to its open folder).
#include "core/files/FolderLock.h"

#include "core/files/OpenOwnerOnly.h"
#include "core/files/SafeFile.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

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
        EXPECT_EQ(held.Name(), data.real) << first;
        EXPECT_TRUE(fs::equivalent(held.Folder(), data.real)) << first << " reached through " << held.Folder();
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

TEST(FolderLock, AFolderThatCannotBeReachedIsUnreachableAndSaysWhy)
{
    MovedDataFolder data;
    fs::remove(data.real);
    const fs::path file = data.scratch.Path() / "file";
    const fs::path loop = data.scratch.Path() / "loop";
    std::fclose(std::fopen(file.c_str(), "w"));
    fs::create_symlink(loop, loop);
    const struct {
        fs::path path;
        const char* why;
    } cases[] = {
        {data.link, "is a link to nothing"},
        {data.linkToLink, "is a link to nothing"},
        {loop, "is a loop of links"},
        {file, "is not a folder"},
        {data.scratch.Path() / "missing", "cannot be opened (No such file or directory)"},
    };
    for (const auto& c : cases) {
        CFolderLock lock;
        EXPECT_EQ(lock.Take(c.path), CFolderLock::Result::Unreachable) << c.path;
        EXPECT_FALSE(lock.IsTaken());
        EXPECT_FALSE(lock.IsOpen());
        EXPECT_EQ(lock.Problem(), c.why) << c.path;
    }
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log and the saves go through the lock's way in: a link swapped into the data folder's path after it was locked
// (for an earlier folder on the way, or for the data folder itself) sends none of them to the folder the link names,
// which the lock does not hold.
TEST(FolderLock, FilesWrittenThroughTheLockStayInTheLockedFolderWhenALinkIsSwappedIn)
{
    for (const char* swapped : {"home", "home/Kx", "home/Kx/Demo"}) {
        kx::test::CScratchFolder scratch;
        const fs::path root = fs::canonical(scratch.Path());
        const fs::path folder = root / "home/Kx/Demo";
        const fs::path below = folder.lexically_relative(root / swapped);
        const fs::path elsewhere = root / "elsewhere";
        fs::create_directories(folder);
        fs::create_directories(elsewhere / below);
        CFolderLock lock;
        ASSERT_EQ(lock.Take(folder), CFolderLock::Result::Taken) << lock.Problem();

        const fs::path moved = root / (std::string(swapped) + ".moved");
        fs::rename(root / swapped, moved);
        fs::create_symlink(elsewhere, root / swapped);
        const fs::path locked = (moved / below).lexically_normal();

        const int log = kx::core::OpenOwnerOnly((lock.Folder() / "log.kxlog").string(), true);
        ASSERT_GE(log, 0) << swapped;
        EXPECT_EQ(::write(log, "line\n", 5), 5);
        ::close(log);
        fs::create_directories(lock.Folder() / "saves");
        EXPECT_TRUE(kx::core::WriteFileSafely((lock.Folder() / "saves/saves.xml").string(), "<saves/>"));

        EXPECT_EQ(Read(locked / "log.kxlog"), "line\n") << swapped;
        EXPECT_EQ(Read(locked / "saves/saves.xml"), "<saves/>") << swapped;
        EXPECT_TRUE(fs::is_empty(folder)) << swapped << ": a file went where the link leads";
        // The folder written is still the locked one, and the player reads its name as it is now.
        CFolderLock other;
        EXPECT_EQ(other.Take(locked), CFolderLock::Result::Held) << swapped;
        EXPECT_EQ(kx::core::ShownPath((lock.Folder() / "saves").string()),
                  (locked / "saves").lexically_normal().string());
    }
}

} // namespace
