// Files the engine writes: owner-only, never through a link, and a failed write leaves the old file whole.
#include "core/diag/Logger.h"
#include "core/files/SafeFileWriter.h"
#include "core/files/StreamRedirect.h"
#include "core/xml/XmlWriter.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
protected:
    static std::string Read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static unsigned Mode(const fs::path& p)
    {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0;
    }
    size_t Entries() const
    {
        return size_t(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Stay, "kx_safefile"};
};

TEST_F(SafeFileTest, WritesOwnerOnlyAndReplacesTheOldFileWhole)
{
    const fs::path target = dir / "saves.xml";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::all);
    ASSERT_TRUE(kx::core::WriteFileSafely(target.string(), "new contents"));
    EXPECT_EQ(Read(target), "new contents");
    EXPECT_EQ(Mode(target), 0600u);
    EXPECT_EQ(Entries(), 1u); // no temporary file left behind
}

TEST_F(SafeFileTest, AnUncommittedOrFailedWriteLeavesTheOldFile)
{
    const fs::path target = dir / "options.xml";
    std::ofstream(target) << "old";
    {
        kx::core::CSafeFileWriter writer(target.string());
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write("half"));
    } // gone without Commit, as when the writer fails half-way
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(), 1u);

    kx::test::CLogCapture log;
    EXPECT_FALSE(kx::core::WriteFileSafely((dir / "missing-folder" / "x").string(), "data"));
    EXPECT_EQ(log.Count("Cannot write file"), 1);
}

TEST_F(SafeFileTest, ALinkUnderTheTargetsNameIsReplacedNotWrittenThrough)
{
    const fs::path victim = dir / "victim";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, dir / "report.txt");
    ASSERT_TRUE(kx::core::WriteFileSafely((dir / "report.txt").string(), "report"));
    EXPECT_EQ(Read(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "report.txt"));
    EXPECT_EQ(Read(dir / "report.txt"), "report");
}

TEST_F(SafeFileTest, TheLogAndTheWritersOfTheCoreAreOwnerOnly)
{
    {
        kx::diag::CLogger::Instance().Open(dir / "log.kxlog");
        kx::diag::CLogger::Instance().Close();
    }
    EXPECT_EQ(Mode(dir / "log.kxlog"), 0600u);

    // A link placed under the log's name is not followed.
    std::ofstream(dir / "victim") << "keep";
    fs::create_symlink(dir / "victim", dir / "linked.kxlog");
    kx::diag::CLogger::Instance().Open(dir / "linked.kxlog");
    kx::diag::CLogger::Instance().Close();
    EXPECT_EQ(Read(dir / "victim"), "keep");

    kx::misc::CXmlWriter xml(true);
    xml.Write("<a/>");
    ASSERT_TRUE(xml.SaveToFile((dir / "w.xml").u16string()));
    EXPECT_EQ(Mode(dir / "w.xml"), 0600u);
}

} // namespace

// The game's debug files take its standard streams while it runs; once it has gone the streams write where they
// wrote before, still open, and the file holds what came between.
TEST_F(SafeFileTest, ARedirectedStreamGoesBackWhereItWroteWhenTheRedirectEnds)
{
    const fs::path before = dir.Path() / "stream.txt", debug = dir.Path() / "debug.txt";
    std::FILE* stream = std::fopen(before.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    std::fputs("first ", stream);
    {
        kx::core::CStreamRedirect redirect;
        ASSERT_TRUE(redirect.Redirect(stream, debug.string()));
        std::fputs("while redirected", stream);
    }
    std::fputs("after", stream);
    ASSERT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(Read(before), "first after");
    EXPECT_EQ(Read(debug), "while redirected");
    EXPECT_EQ(Mode(debug), 0600u);
    // A folder that cannot take the file leaves the stream as it was.
    kx::core::CStreamRedirect refused;
    std::FILE* second = std::fopen(before.c_str(), "a");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(refused.Redirect(second, (dir.Path() / "missing" / "debug.txt").string()));
    std::fputs(" again", second);
    refused.Restore();
    ASSERT_EQ(std::fclose(second), 0);
    EXPECT_EQ(Read(before), "first after again");
}
