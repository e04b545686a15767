// The content reader over what a maker may put where a file should be, and over paths written on Windows.
#include "core/files/ContentFile.h"
#include "core/files/FileFunctions.h"
#include "core/files/MappedFiles.h"
#include "core/files/PackFileSystem.h"

#include "tests/core/FilesTestUtil.h"
#include "tests/support/core/PipeRelease.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using kx::core::CContentFile;
using kx::test::CLogCapture;
using kx::test::CScratchFolder;
using kx::test::WriteFileBytes;

// A content file system over the scratch folder alone: no archive, no language.
class ContentFileTest : public ::testing::Test {
protected:
    void SetUp() override { CContentFile::UseFileSystem(&fs); }
    void TearDown() override { CContentFile::UseFileSystem(nullptr); }

    CScratchFolder dir{CScratchFolder::Enter, "kx_content"};
    kx::core::CPackFileSystem fs{"game.pack", std::string()};
};

void MakeSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string full = (std::filesystem::current_path() / path).string();
    ASSERT_LT(full.size(), sizeof address.sun_path);
    full.copy(address.sun_path, full.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// A named pipe, a device (a link to /dev/zero), a socket, a folder and a loop of links are never waited on nor read,
// by any reader of the file layer, nor taken for a missing file; each is named once in the log with what it is, and
// the readers that give a reason give that one.
TEST_F(ContentFileTest, WhatIsNotARegularFileIsNeverWaitedOnAndIsNamedAsWhatItIs)
{
    ASSERT_EQ(::mkfifo("pipe.xml", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "zero.png");
    MakeSocket("socket.ogg");
    std::filesystem::create_directory("folder.lua");
    std::filesystem::create_symlink("loop.xml", "loop.xml");
    std::filesystem::create_symlink("round.xml", "and.xml");
    std::filesystem::create_symlink("and.xml", "round.xml");
    WriteFileBytes("real.txt", "bytes");
    struct Case {
        const char* path;
        const char* what; // NotAFile
        const char* absence;
        int error; // of the open; 0: the path is not named in the log
    };
    const Case cases[] = {
        {"pipe.xml", "a named pipe", "it is a named pipe, not a file", ENODEV},
        {"zero.png", "a link to /dev/zero, a character device",
         "it is a link to /dev/zero, a character device, not a file", ENODEV},
        {"socket.ogg", "a socket", "it is a socket, not a file", ENODEV},
        {"folder.lua", "a folder", "it is a folder, not a file", EISDIR},
        {"loop.xml", "a loop of links", "it is a loop of links, not a file", ELOOP},
        {"round.xml", "a loop of links", "it is a loop of links, not a file", ELOOP},
        {"missing.txt", "", "the file is missing", 0},
    };
    CLogCapture log(dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = c.path;
        {
            const kx::test::CPipeRelease release("pipe.xml");
            for (int twice = 0; twice < 2; ++twice) {
                EXPECT_FALSE(CContentFile::Fetch(path));
                std::string bytes;
                EXPECT_FALSE(kx::core::ReadRegularFile(path, bytes));
                size_t size = 0;
                EXPECT_EQ(kx::core::MapFileA(path.c_str(), size), nullptr);
                errno = 0;
                EXPECT_EQ(kx::core::OpenFileA(path.c_str(), "rb"), nullptr);
                if (c.error)
                    EXPECT_EQ(errno, c.error);
            }
            EXPECT_FALSE(release.Released()) << "a read waited on the pipe";
        }
        EXPECT_EQ(CContentFile::NotAFile(path), c.what);
        EXPECT_EQ(CContentFile::Absence(path), c.absence);
        const std::string line = "[files][3]: " + path + " is " + c.what + ", not a file: it is not read";
        EXPECT_EQ(log.Count(line), c.error ? 1 : 0) << log.Text();
    }
    EXPECT_EQ(log.Count("not a file"), 6) << log.Text();
    // A link to a file is that file.
    std::filesystem::create_symlink("real.txt", "link.txt");
    const CContentFile linked = CContentFile::Fetch("link.txt");
    ASSERT_TRUE(linked);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(linked.Data()), linked.Size()), "bytes");
    EXPECT_EQ(CContentFile::NotAFile("link.txt"), "");
    EXPECT_EQ(CContentFile::Absence("empty.txt"), "the file is missing");
    WriteFileBytes("empty.txt", "");
    EXPECT_EQ(CContentFile::Absence("empty.txt"), "the file is empty");
    // A file opened to be written is one too: the pipe is not waited on for a reader.
    const kx::test::CPipeRelease release("pipe.xml");
    EXPECT_EQ(kx::core::OpenFileA("pipe.xml", "w"), nullptr);
    EXPECT_FALSE(release.Released()) << "the open waited for a reader";
}

// A name written composed in the XML and stored decomposed (or the reverse) is still not read, as look-ups are
// exact, but the report names the spelling on disk and its form; a letter that differs is not taken for one.
TEST_F(ContentFileTest, AMissingFileNamesTheSameNameStoredInAnotherUnicodeForm)
{
    const std::string composed = "gfx/caf\xC3\xA9/\xC3\xBC"
                                 "ber.png"; // "café/über", one code point each
    const std::string decomposed = "gfx/cafe\xCC\x81/u\xCC\x88"
                                   "ber.png"; // the letters and their marks
    WriteFileBytes(decomposed, "nfd");
    WriteFileBytes("sounds/\xC3\xA5.ogg", "nfc"); // "å"
    struct Case {
        std::string path;
        std::string absence;
    };
    const Case cases[] = {
        {composed, "the file is missing; a file spelled \"" + decomposed +
                       "\" in another Unicode form (decomposed) is there: look-ups are exact, so write the name as "
                       "it is stored"},
        {"sounds/a\xCC\x8A.ogg", "the file is missing; a file spelled \"sounds/\xC3\xA5.ogg\" in another Unicode "
                                 "form (composed) is there: look-ups are exact, so write the name as it is stored"},
        {"gfx/caf\xC3\xA8/\xC3\xBC"
         "ber.png",
         "the file is missing"}, // "è": another letter
        {"sounds/a.ogg", "the file is missing"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CContentFile::Fetch(c.path)) << c.path;
        EXPECT_EQ(CContentFile::Absence(c.path), c.absence);
    }
}

std::string Text(const CContentFile& file)
{
    return file ? std::string(reinterpret_cast<const char*>(file.Data()), file.Size()) : "<none>";
}

// A path written with "\" between its folders that names no file is read with "/" by every look-up, and said once
// for each file of the game it was written in, with the line where the reading gives one; a name that holds a "\" as
// written is read without a word.
TEST_F(ContentFileTest, APathWrittenOnWindowsIsReadWithSlashesAndSaidOncePerFile)
{
    WriteFileBytes("gfx/win/coin.png", "coin");
    WriteFileBytes("gfx/win/cup.png", "cup");
    WriteFileBytes("sounds/win/found.ogg", "found");
    WriteFileBytes("odd\\name.txt", "as written");
    CLogCapture log(dir.Path());
    {
        const CContentFile::CPathsWrittenIn written("properties/resources.xml", 12);
        EXPECT_EQ(Text(CContentFile::Fetch("gfx\\win\\coin.png")), "coin");
        const CContentFile::CPathsWrittenIn inner("properties/resources.xml", 13);
        EXPECT_TRUE(CContentFile::Exists("gfx\\win\\cup.png"));
        EXPECT_EQ(Text(CContentFile::Fetch("gfx\\win\\cup.png")), "cup");
    }
    std::string text;
    EXPECT_TRUE(CContentFile::ReadText("gfx\\win\\coin.png", text));
    EXPECT_EQ(text, "coin");
    EXPECT_EQ(CContentFile::FindAnyCase("sounds\\win\\Found.ogg"), "sounds/win/found.ogg");
    EXPECT_EQ(CContentFile::FindAnyCase("sounds\\win\\found.ogg"), "sounds/win/found.ogg");
    EXPECT_EQ(Text(CContentFile::Fetch("odd\\name.txt")), "as written");
    EXPECT_FALSE(CContentFile::Fetch("gfx\\win\\none.png"));
    EXPECT_EQ(CContentFile::Absence("gfx\\win\\none.png"), "the file is missing");

    EXPECT_EQ(log.Count("[files][2]: properties/resources.xml, line 12: \"gfx\\win\\coin.png\" names no file, "
                        "\"gfx/win/coin.png\" does: it is read (a path separates its folders with \"/\"; the other "
                        "paths of properties/resources.xml written with \"\\\" are read the same way, without a word)"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("[files][2]: \"sounds\\win\\Found.ogg\" names no file, \"sounds/win/found.ogg\" does: it is "
                        "read (a path separates its folders with \"/\")\n"),
              1)
        << log.Text();
    // Outside a file of the game, once for each path: the coin's was said with its file.
    EXPECT_EQ(log.Count("\"sounds\\win\\found.ogg\" names no file"), 1) << log.Text();
    EXPECT_EQ(log.Count("names no file"), 3) << log.Text();
}

} // namespace
