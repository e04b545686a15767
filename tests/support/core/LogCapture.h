#pragma once
// Sends the process log to a file for the life of the object, so tests can read what was logged. The one log
// capture of every test folder.

#include "tests/support/core/ScratchFolder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace kx::test {

class CLogCapture {
public:
    // A file in a scratch folder of its own.
    CLogCapture();
    // "capture.kxlog" in a folder the test owns.
    explicit CLogCapture(const std::filesystem::path& folder);
    ~CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // Everything logged so far; flush = false reads only what has reached the disk already.
    std::string Text(bool flush = true) const;
    bool Contains(const std::string& text, bool flush = true) const;
    // How many times text occurs in the log.
    int Count(const std::string& text) const;

private:
    std::optional<CScratchFolder> m_folder;
    std::filesystem::path m_path;
};

} // namespace kx::test
