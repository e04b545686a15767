// The lock that keeps a second copy of the game off a player's data: one holder per folder, however its path
// reaches it. Two locks of one process conflict as two processes' do (an flock belongs to its open folder). Its
// descriptor is the way in to the files under the folder, which stay beneath it (core/files/KeptFolders.h).
#include "core/files/FolderLock.h"

#include "core/files/FileFunctions.h"
#include "core/files/KeptFolders.h"
#include "core/files/OpenOwnerOnly.h"
#include "core/files/SafeFileWriter.h"
#include "core/files/UserFolders.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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

// Runs work in a child process of its own (a mount namespace or a filter of its own, which the other tests must not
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

// A locked data folder with a way out below it: "up" a link to the folder above, "absolute" an absolute link to a
// folder outside, "secret.link" a link to a file there; and links that stay in it ("inside.link" to "saves",
// "saves/back.link" to "../inside.txt"), and "loop", a link to itself.
struct DataWithWaysOut {
    DataWithWaysOut()
    {
        fs::create_directories(data / "saves");
        fs::create_directories(outside);
        Write(outside / "secret.txt", "secret");
        Write(data / "inside.txt", "inside");
        fs::create_symlink("..", data / "up");
        fs::create_symlink(outside, data / "absolute");
        fs::create_symlink("../outside/secret.txt", data / "secret.link");
        fs::create_symlink("saves", data / "inside.link");
        fs::create_symlink("../inside.txt", data / "saves/back.link");
        fs::create_symlink("loop", data / "loop");
        taken = lock.Take(data) == CFolderLock::Result::Taken;
    }
    static void Write(const fs::path& path, const char* text) { std::ofstream(path) << text; }
    kx::test::CScratchFolder scratch;
    const fs::path root = fs::canonical(scratch.Path());
    const fs::path data = root / "data";
    const fs::path outside = root / "outside";
    CFolderLock lock;
    bool taken = false;
};

std::string ReadThrough(const fs::path& path)
{
    std::string bytes;
    return kx::core::ReadRegularFile(path.string(), bytes) ? bytes
                                                           : "(not read: " + std::string(std::strerror(errno)) + ")";
}

// Every call of the kept folders on the ways out, and on the ways that stay in: what went wrong, one fault a line.
std::string WaysOutFaults(const DataWithWaysOut& d)
{
    using namespace kx::core;
    std::ostringstream faults;
    const auto check = [&](bool held, const std::string& what) {
        if (!held)
            faults << what << "\n";
    };
    const std::string data = d.data.string();
    // Each names the outside folder.
    for (const std::string way : {"/../outside", "/saves/../../outside", "/up/outside", "/absolute"}) {
        const std::string out = data + way;
        errno = 0;
        check(OpenPath(out + "/secret.txt", O_RDONLY | O_CLOEXEC) < 0 && errno == EXDEV,
              way + ": opened, or not EXDEV");
        check(!AccessPath(out + "/secret.txt", F_OK), way + ": reached by access");
        check(!IsFolderPath(out), way + ": a folder to stat");
        std::vector<FolderEntry> entries;
        check(!ListFolder(out, entries), way + ": listed");
        check(!RemovePath(out + "/secret.txt"), way + ": removed");
        check(!RenamePath(out + "/secret.txt", data + "/taken.txt"), way + ": renamed from");
        check(!RenamePath(data + "/inside.txt", out + "/put.txt"), way + ": renamed to");
        check(!MakeFolderTree(out + "/made"), way + ": made a folder");
        const int made = OpenPath(out + "/made.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        check(made < 0, way + ": created a file");
        if (made >= 0)
            ::close(made);
    }
    errno = 0;
    check(OpenPath(data + "/secret.link", O_RDONLY | O_CLOEXEC) < 0 && errno == EXDEV, "secret.link: opened");
    check(!AccessPath(data + "/secret.link", F_OK), "secret.link: reached by access");
    errno = 0;
    check(OpenPath(data + "/loop/file.txt", O_RDONLY | O_CLOEXEC) < 0 && errno == ELOOP, "loop: not ELOOP");
    for (const char* left : {"secret.txt", "put.txt", "made", "made.txt"})
        check(fs::exists(d.outside / left) == (left == std::string("secret.txt")), std::string("outside: ") + left);

    // The ways that stay in the folder, as before.
    check(ReadThrough(d.data / "saves/back.link") == "inside",
          "saves/back.link: " + ReadThrough(d.data / "saves/back.link"));
    check(ReadThrough(d.data / "saves/../inside.txt") == "inside", "saves/..: not read");
    check(AccessPath(data + "/saves/back.link", R_OK), "saves/back.link: not readable");
    check(IsFolderPath(data + "/inside.link"), "inside.link: not a folder");
    check(MakeFolderTree(data + "/inside.link/deeper/still"), "inside.link: no folders made");
    check(fs::is_directory(d.data / "saves/deeper/still"), "inside.link: the folders went elsewhere");
    check(WriteFileSafely(data + "/inside.link/file.txt", "through"), "inside.link: not written");
    check(RenamePath(data + "/saves/file.txt", data + "/saves/../renamed.txt"), "saves/..: not renamed");
    check(ReadThrough(d.data / "renamed.txt") == "through", "renamed.txt: not where it was put");
    // A link below is removed as itself, whatever it leads to.
    check(RemovePath(data + "/secret.link") && fs::exists(d.outside / "secret.txt"),
          "secret.link: not removed as a link");
    return faults.str();
}

// No ".." or link below the data folder leads any call out of it: each is refused (EXDEV), and what lies outside is
// neither read, listed, changed nor added to; the ways that stay in the folder, links too, work as they did.
TEST(FolderLock, NoPathBelowTheFolderLeadsOutOfIt)
{
    DataWithWaysOut data;
    ASSERT_TRUE(data.taken) << data.lock.Problem();
    EXPECT_EQ(WaysOutFaults(data), "");
}

// The same where the kernel has no openat2 (before Linux 5.6): a child whose openat2 calls fail with ENOSYS, where
// the kept folders walk a part at a time.
TEST(FolderLock, NoPathBelowTheFolderLeadsOutOfItWithoutOpenat2)
{
    DataWithWaysOut data;
    ASSERT_TRUE(data.taken) << data.lock.Problem();
    const std::string faults = InChild([&]() -> std::string {
        sock_filter refuse[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog filter{sizeof refuse / sizeof refuse[0], refuse};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
            return std::string("no filter: ") + std::strerror(errno);
        open_how how{O_PATH, 0, 0};
        if (::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how) >= 0 || errno != ENOSYS)
            return "openat2 still answers";
        return WaysOutFaults(data);
    });
    if (faults.starts_with("no filter: "))
        GTEST_SKIP() << "openat2 cannot be refused here: " << faults;
    EXPECT_EQ(faults, "");
}

} // namespace
