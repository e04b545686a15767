// The tests' scratch folders: gone after a pass, kept and named after a failure, and removed by the process that made
// them when it ends inside a test, never by a forked child.

#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kx::test::CScratchFolder;

TEST(ScratchFolder, GoesAfterAPassAndStaysNamedAfterAFailure)
{
    const CScratchFolder base{CScratchFolder::Stay, "kx_scratch"};
    bool (*const verdict)() = kx::test::g_testFailed;
    for (const bool failed : {false, true}) {
        kx::test::g_testFailed = failed ? +[] { return true; } : +[] { return false; };
        std::filesystem::path path;
        testing::internal::CaptureStderr();
        {
            const CScratchFolder folder{CScratchFolder::Stay, "kx_verdict", base.Path()};
            path = folder.Path();
            std::filesystem::create_directory(folder / "inner");
        }
        const std::string said = testing::internal::GetCapturedStderr();
        kx::test::g_testFailed = verdict;
        EXPECT_EQ(std::filesystem::exists(path / "inner"), failed) << path;
        EXPECT_EQ(said.find(path.string()) != std::string::npos, failed) << said;
    }
}

// What a process that exits in the middle of a test does with the folders still listed: a forked child removes only
// those it made itself, and the parent's stay for the parent.
TEST(ScratchFolder, AnEndingProcessRemovesOnlyTheFoldersItMade)
{
    const CScratchFolder parents{CScratchFolder::Stay, "kx_parent"};
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        // Never destroyed: the process ends here, as a death test's child does.
        const auto* own = new CScratchFolder{CScratchFolder::Stay, "kx_child", parents.Path()};
        const std::string path = own->Path().string();
        kx::test::CLiveScratchFolders::RemoveOwnAtExit();
        const bool written = ::write(report[1], path.data(), path.size()) == ssize_t(path.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(report[1]);
    std::string made;
    char buffer[256];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        made.append(buffer, size_t(got));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(made.empty());
    EXPECT_FALSE(std::filesystem::exists(made)) << "the child's own folder stayed";
    EXPECT_TRUE(std::filesystem::is_directory(parents.Path())) << "the child removed its parent's folder";
}

} // namespace
