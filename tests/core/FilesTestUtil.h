#pragma once
// Helpers for the file, pack and string-table tests: a scratch folder that is also the working directory,
// and a log captured into a file.

#include "core/diag/Logger.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kx::testing {

inline std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder under the temporary directory, made the working directory for the lifetime of the object.
class ScratchDir {
public:
    ScratchDir()
    {
        char tmpl[] = "/tmp/kx_files_XXXXXX";
        m_path = ::mkdtemp(tmpl);
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
    }
    ~ScratchDir()
    {
        std::filesystem::current_path(m_old);
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_old;
};

using LogCapture = kx::test::CLogCapture;

} // namespace kx::testing
