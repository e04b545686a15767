#pragma once
// An open stream (the standard output or error) sent to a new owner-only file, emptied first, for as long as the
// object lives: then the file is closed and the stream goes where it went before. The process keeps its streams, and
// a line written after the file closed (a forced end, a static object's destructor) still reaches a reader.

#include <cstdio>
#include <string>

namespace kx::core {

class CStreamRedirect {
public:
    CStreamRedirect() = default;
    CStreamRedirect(const CStreamRedirect&) = delete;
    CStreamRedirect& operator=(const CStreamRedirect&) = delete;
    ~CStreamRedirect() { Restore(); }

    // False (the stream as it was) when the file cannot be made.
    bool Redirect(std::FILE* stream, const std::string& path);
    // Flushes the stream into the file and puts the stream's earlier destination back; nothing without a redirect.
    void Restore();

private:
    std::FILE* m_stream = nullptr;
    int m_saved = -1;
};

} // namespace kx::core
