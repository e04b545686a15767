/*
 * Points the process logger at a file while a capture lives and reads that file back for
 * searching. Contains and Count both go through Text, which reads the whole file anew on each
 * call. The logger is one shared instance, so captures are meant to live one at a time.
 */
#include "tests/support/core/LogCapture.h"

#include "core/diag/Logger.h"

#include <fstream>
#include <iterator>

namespace kx::test {

// m_path is built from m_folder, which therefore has to stay declared first.
CLogCapture::CLogCapture()
    : m_folder(std::in_place, CScratchFolder::Stay, "kx_log"), m_path(*m_folder / "capture.kxlog")
{
    diag::CLogger::Instance().Open(m_path);
}

CLogCapture::CLogCapture(const std::filesystem::path& folder) : m_path(folder / "capture.kxlog")
{
    diag::CLogger::Instance().Open(m_path);
}

CLogCapture::~CLogCapture()
{
    diag::CLogger::Instance().Close();
    // A failed test's log stays with its other files (its own folder says so as it goes).
    std::error_code ignored;
    if (!m_folder && !KeepTestFiles())
        std::filesystem::remove(m_path, ignored);
}

std::string CLogCapture::Text(bool flush) const
{
    if (flush)
        diag::CLogger::Instance().Flush();
    std::ifstream file(m_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool CLogCapture::Contains(const std::string& text, bool flush) const
{
    return Text(flush).find(text) != std::string::npos;
}

int CLogCapture::Count(const std::string& text) const
{
    const std::string log = Text();
    int count = 0;
    // Resumes behind each match, so overlaps are not counted: "aa" occurs twice in "aaaa".
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++count;
    return count;
}

} // namespace kx::test
