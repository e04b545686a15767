// The lock that keeps a second copy of the game off a player's data: one holder per folder, however its path
// reaches it. Two locks of one process conflict as two processes' do (an flock belongs to its open folder).
#include "core/files/FolderLock.h"

#include "core/files/FileFunctions.h"
#include "core/files/OpenOwnerOnly.h"
#include "core/files/SafeFile.h"
#include "core/files/UserFolders.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/wait.h>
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

        const int log = kx::core::OpenOwnerOnly((lock.Name() / "log.kxlog").string(), true);
        ASSERT_GE(log, 0) << swapped;
        EXPECT_EQ(::write(log, "line\n", 5), 5);
        ::close(log);
        EXPECT_TRUE(kx::core::CreateOwnerOnlyTree(lock.Name() / "saves")) << swapped;
        EXPECT_TRUE(kx::core::WriteFileSafely((lock.Name() / "saves/saves.xml").string(), "<saves/>"));

        EXPECT_EQ(Read(locked / "log.kxlog"), "line\n") << swapped;
        EXPECT_EQ(Read(locked / "saves/saves.xml"), "<saves/>") << swapped;
        EXPECT_TRUE(fs::is_empty(folder)) << swapped << ": a file went where the link leads";
        // The folder written is still the locked one; the player reads the name it was opened under, and that it
        // has moved since.
        CFolderLock other;
        EXPECT_EQ(other.Take(locked), CFolderLock::Result::Held) << swapped;
        EXPECT_EQ(kx::core::ShownPath((lock.Name() / "saves").string()),
                  (folder / "saves").string() + " (in a folder moved since the game opened it)");
    }
}

// A folder the lock opened is named to the player by the name it was opened under, with what has become of it since.
TEST(FolderLock, AMovedOrRemovedFolderIsNamedAsOpenedAndSaysSo)
{
    const struct {
        const char* change;
        const char* note;
    } cases[] = {
        {"moved", " (in a folder moved since the game opened it)"},
        {"removed", " (in a folder removed since the game opened it)"},
        {"kept", ""},
    };
    for (const auto& c : cases) {
        kx::test::CScratchFolder scratch;
        const fs::path folder = fs::canonical(scratch.Path()) / "Demo";
        fs::create_directories(folder);
        CFolderLock lock;
        ASSERT_EQ(lock.Take(folder), CFolderLock::Result::Taken) << lock.Problem();
        EXPECT_EQ(lock.Name(), folder);
        if (std::string(c.change) == "moved")
            fs::rename(folder, folder.string() + ".old");
        else if (std::string(c.change) == "removed")
            fs::remove(folder);
        const std::string file = (folder / "saves/options.xml").string();
        EXPECT_EQ(kx::core::ShownPath(file), file + c.note) << c.change;
        EXPECT_EQ(kx::core::ShownPath("/elsewhere/options.xml"), "/elsewhere/options.xml") << c.change;
    }
}

// Runs work in a child process of its own (a mount namespace of its own, which the other tests must not
// share) and gives what it returned, or why it did not end by itself.
std::string InChild(const std::function<std::string()>& work)
{
    int said[2];
    if (::pipe(said) != 0)
        return "no pipe to the child";
    const pid_t child = ::fork();
    if (child < 0)
        return "no child process";
    if (child == 0) {
        ::close(said[0]);
        const std::string text = work();
        for (size_t put = 0; put < text.size();) {
            const ssize_t n = ::write(said[1], text.data() + put, text.size() - put);
            if (n <= 0)
                break;
            put += size_t(n);
        }
        ::_exit(0);
    }
    ::close(said[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(said[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += "the child did not end by itself (status " + std::to_string(status) + ")";
    return text;
}

constexpr std::string_view kCannotHide = "cannot hide /proc: ";

// Hides /proc from this process where it may (an administrator's own mount namespace): empty, or why it may not.
std::string HideProc()
{
    const auto failed = [](const char* step) {
        return std::string(kCannotHide) + step + " (" + std::strerror(errno) + ")";
    };
    if (::unshare(CLONE_NEWNS) != 0)
        return failed("unshare");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed("making / private");
    if (::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
        return failed("mounting over /proc");
    return fs::exists("/proc/self") ? std::string(kCannotHide) + "/proc/self is still there" : "";
}

// A sandbox that hides /proc: the saves still go to the locked folder, by the folder's name and its descriptor alone,
// even once the name leads nowhere. Run in a child process, whose namespace the rest of the tests do not share; where
// no namespace can be made the test is skipped (the same steps with /proc in place are the other tests').
TEST(FolderLock, TheSavesAreKeptWhereProcIsHidden)
{
    kx::test::CScratchFolder scratch;
    const fs::path root = fs::canonical(scratch.Path());
    const fs::path folder = root / "Kx/Demo";
    const fs::path moved = root / "Kx/Demo.moved";
    fs::create_directories(folder);
    const std::string missed = InChild([&] {
        if (std::string hidden = HideProc(); !hidden.empty())
            return hidden;
        std::string missed;
        const auto step = [&](bool done, const char* name) { missed += done ? "" : std::string(name) + "; "; };
        CFolderLock lock;
        step(lock.Take(folder) == CFolderLock::Result::Taken, "taken");
        step(lock.Name() == folder, "named");
        step(kx::core::CreateOwnerOnlyTree(lock.Name() / "saves"), "made");
        const std::string saves = (lock.Name() / "saves/saves.xml").string();
        step(kx::core::WriteFileSafely(saves, "<saves/>"), "saved");
        std::string bytes;
        step(kx::core::ReadRegularFile(saves, bytes) && bytes == "<saves/>", "read back");
        std::error_code ec;
        fs::rename(folder, moved, ec);
        step(!ec && kx::core::WriteFileSafely((lock.Name() / "saves/options.xml").string(), "<o/>"),
             "saved after the move");
        return missed;
    });
    if (missed.starts_with(kCannotHide))
        GTEST_SKIP() << "no mount namespace can be made here: " << missed;
    EXPECT_EQ(missed, "");
    EXPECT_EQ(Read(moved / "saves/saves.xml"), "<saves/>");
    EXPECT_EQ(Read(moved / "saves/options.xml"), "<o/>");
    EXPECT_FALSE(fs::exists(folder));
}

} // namespace
