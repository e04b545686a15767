#pragma once
// Helpers of the game-layer tests: a saves folder in a scratch directory and the checksummed pair in it.

#include "core/files/FileFunctions.h"
#include "core/files/FileUtils.h"
#include "core/files/KeptFolders.h"
#include "tests/core/FilesTestUtil.h"
#include "tests/support/core/SourceDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::test {

// A scratch directory with an (absent) saves folder inside it, removed with everything in it at the end.
// The base may be a memory file system where flushing to disk costs nothing (tests that save thousands of
// times); what they check does not depend on the disk.
class SavesDir {
public:
    explicit SavesDir(const std::string& base = "")
        : m_folder(CScratchFolder::Stay, "kx_saves", std::filesystem::is_directory(base) ? base : "")
    {
    }

    const std::filesystem::path& Path() const { return m_folder.Path(); }
    std::filesystem::path Folder() const { return Path() / "saves"; }
    std::u16string WideFolder() const { return core::WidePath(Folder().string()); }
    std::filesystem::path File(const std::string& name) const { return Folder() / name; }
    std::string Read(const std::string& name) const { return ReadFileBytes(File(name)); }

    // "saves.xml" (with the declaration, LF turned to CR LF as the writer does) with its matching checksum file.
    void WritePair(const std::string& xml) const
    {
        std::string bytes;
        for (char c : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml) {
            if (c == '\n')
                bytes += '\r';
            bytes += c;
        }
        std::filesystem::create_directories(Folder());
        WriteFileBytes(File("saves.xml"), bytes);
        WriteFileBytes(File("saves.xml.crc"), std::to_string(int32_t(misc::CalcCRC(bytes.data(), bytes.size()))));
    }

private:
    CScratchFolder m_folder;
};

inline std::string SourceFile(const std::string& relative)
{
    return ReadFileBytes(std::string(kx::test::SourceDir()) + "/" + relative);
}

inline unsigned Mode(const std::filesystem::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
}

// A folder kept open as the game keeps the player's data folder (core/files/KeptFolders.h) while this lives: no link
// below it that leads out of it is followed.
class CKeptFolder {
public:
    explicit CKeptFolder(const std::filesystem::path& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            core::KeepFolder(m_fd, folder.string());
    }
    ~CKeptFolder()
    {
        if (m_fd < 0)
            return;
        core::ForgetFolder(m_fd);
        ::close(m_fd);
    }
    CKeptFolder(const CKeptFolder&) = delete;
    CKeptFolder& operator=(const CKeptFolder&) = delete;
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace kx::test
