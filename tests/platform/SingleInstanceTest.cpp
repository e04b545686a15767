/*
 * Exercises the single-instance lock and the private-folder check against real files, sockets and
 * permission bits. Each test works in its own scratch folder, so lock and socket names cannot
 * clash between tests. Instances sharing a folder meet only through what Acquire puts there: a
 * refused Acquire shows up as a raise request when the holder polls.
 */
#include "platform/posix/SingleInstance.h"
#include "core/files/UserFolders.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using kx::platform::CSingleInstance;
using kx::test::CScratchFolder;
namespace fs = std::filesystem;

TEST(SingleInstance, SecondHolderIsRefusedAndAsksTheFirstToComeForward)
{
    const CScratchFolder scratch{CScratchFolder::Stay, "kx_si_two"};
    const fs::path& folder = scratch.Path();
    CSingleInstance first, second;
    ASSERT_TRUE(first.Acquire("Demo", folder));
    EXPECT_FALSE(first.PollRaiseRequest());
    // The refused call also leaves the request that the next poll reports. That poll uses it up,
    // so the one after it is false again.
    EXPECT_FALSE(second.Acquire("Demo", folder));
    EXPECT_TRUE(first.PollRaiseRequest());
    EXPECT_FALSE(first.PollRaiseRequest());
    // Another product is another instance.
    CSingleInstance other;
    EXPECT_TRUE(other.Acquire("Other", folder));
    // Lock and socket are the owner's only.
    struct stat st {};
    ASSERT_EQ(stat((folder / "DemoMutexKX").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((folder / "NotifyDemo.sock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    first.Release();
    EXPECT_TRUE(second.Acquire("Demo", folder));
}

TEST(SingleInstance, OnlyTheRaiseRequestIsHeard)
{
    const CScratchFolder scratch{CScratchFolder::Stay, "kx_si_junk"};
    const fs::path& folder = scratch.Path();
    CSingleInstance first;
    ASSERT_TRUE(first.Acquire("Demo", folder));
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (folder / "NotifyDemo.sock").c_str());
    // Covers a longer text, a truncated one, an empty datagram and an unrelated word.
    for (const char* junk : {"raise please", "rais", "", "quit"})
        sendto(fd, junk, std::strlen(junk), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    close(fd);
    EXPECT_FALSE(first.PollRaiseRequest());
}

TEST(SingleInstance, ProductNamesCannotLeaveTheRuntimeFolder)
{
    const CScratchFolder scratch{CScratchFolder::Stay, "kx_si_path"};
    const fs::path& folder = scratch.Path();
    CSingleInstance first;
    ASSERT_TRUE(first.Acquire("../x", folder));
    // The slash becomes an underscore, so "../x" yields one plain file name inside the folder.
    EXPECT_TRUE(fs::exists(folder / ".._xMutexKX"));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "xMutexKX"));
}

TEST(UserFolders, RuntimeFolderMustBePrivate)
{
    const CScratchFolder scratch{CScratchFolder::Stay, "kx_si_open"};
    const fs::path& open = scratch.Path();
    chmod(open.c_str(), 0755);
    EXPECT_FALSE(kx::core::IsPrivateFolder(open));
    chmod(open.c_str(), 0700);
    EXPECT_TRUE(kx::core::IsPrivateFolder(open));
    const fs::path link = open.string() + "_link";
    fs::create_directory_symlink(open, link);
    // The link's target is 0700 by now, so only being a link can cause the refusal.
    EXPECT_FALSE(kx::core::IsPrivateFolder(link));
    // The link sits beside the scratch folder, not in it, so it is removed separately.
    fs::remove(link);
}

} // namespace
