#pragma once
// Sends the process log to a temporary file for the life of the object, so tests can read what was logged.

#include <filesystem>
#include <string>

namespace kx::test {

class CLogCapture {
public:
    CLogCapture();
    ~CLogCapture();
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    // Everything logged so far.
    std::string Text() const;
    // How many times text occurs in the log.
    int Count(const std::string& text) const;

private:
    std::filesystem::path m_path;
};

} // namespace kx::test
