// The content reader over what a maker may put where a file should be.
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

// A named pipe, a device (a link to /dev/zero) and a socket are never waited on nor read, by any reader of the file
// layer; each is named once in the log with what it is, and the readers that give a reason give that one.
TEST_F(ContentFileTest, WhatIsNotARegularFileIsNeverWaitedOnAndIsNamedAsWhatItIs)
{
    ASSERT_EQ(::mkfifo("pipe.xml", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "zero.png");
    MakeSocket("socket.ogg");
    std::filesystem::create_directory("folder.lua");
    WriteFileBytes("real.txt", "bytes");
    struct Case {
        const char* path;
        const char* what; // NotAFile
        const char* absence;
        bool named; // in the log
    };
    const Case cases[] = {
        {"pipe.xml", "a named pipe", "it is a named pipe, not a file", true},
        {"zero.png", "a link to /dev/zero, a character device",
         "it is a link to /dev/zero, a character device, not a file", true},
        {"socket.ogg", "a socket", "it is a socket, not a file", true},
        {"folder.lua", "a folder", "it is a folder, not a file", false},
        {"missing.txt", "", "the file is missing", false},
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
                if (c.named)
                    EXPECT_EQ(errno, ENODEV);
            }
            EXPECT_FALSE(release.Released()) << "a read waited on the pipe";
        }
        EXPECT_EQ(CContentFile::NotAFile(path), c.what);
        EXPECT_EQ(CContentFile::Absence(path), c.absence);
        const std::string line = "[files][3]: " + path + " is " + c.what + ", not a file: it is not read";
        EXPECT_EQ(log.Count(line), c.named ? 1 : 0) << log.Text();
    }
    EXPECT_EQ(log.Count("not a file"), 3) << log.Text();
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

} // namespace
