#pragma once
// Helpers for the file, pack and string-table tests: files read and written whole, a scratch folder that is also
// the working directory, and a log captured into a file.

#include "core/diag/Logger.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kx::test {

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

} // namespace kx::test
