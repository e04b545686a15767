/*
 * Gathers text in memory in blocks of BlockSize bytes, then joins them into a string or saves them
 * to a file. Every block but the last is full, and m_used counts the bytes taken in the last one;
 * Write keeps this and both readers rely on it.
 */
#include "core/XmlWriter.h"

#include "core/FileFunctions.h"
#include "core/Logger.h"
#include "core/misc/TextConversion.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace kx::misc {

namespace {
constexpr const char* Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The file holds what a text-mode write of old produced: every LF preceded by a CR.
bool WriteWithCrLf(std::FILE* f, const char* data, size_t size)
{
    size_t start = 0;
    // For "a\nb" this writes "a", then CR LF, and the "b" goes out after the loop.
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n')
            continue;
        if (std::fwrite(data + start, 1, i - start, f) != i - start || std::fwrite("\r\n", 1, 2, f) != 2)
            return false;
        start = i + 1;
    }
    return std::fwrite(data + start, 1, size - start, f) == size - start;
}
} // namespace

CXmlWriter::CXmlWriter(bool declaration)
{
    m_blocks.reserve(16);
    // Write copies into the last block without checking that there is one.
    m_blocks.push_back(std::make_unique<char[]>(BlockSize));
    if (declaration)
        Write(Declaration);
}

void CXmlWriter::Write(const char* text, long length)
{
    if (!text)
        return;
    size_t n = length < 0 ? std::strlen(text) : size_t(length);
    // With 3 bytes of room and 5 to write, 3 fill this block and 2 start the next. Text that fits
    // exactly adds no block until more comes.
    while (n > BlockSize - m_used) {
        const size_t room = BlockSize - m_used;
        std::memcpy(m_blocks.back().get() + m_used, text, room);
        text += room;
        n -= room;
        m_blocks.push_back(std::make_unique<char[]>(BlockSize));
        m_used = 0;
    }
    std::memcpy(m_blocks.back().get() + m_used, text, n);
    m_used += n;
}

void CXmlWriter::Write(std::u16string_view text)
{
    const std::string escaped = EscapeXmlW(text);
    Write(escaped.data(), long(escaped.size()));
}

std::string CXmlWriter::GetText() const
{
    std::string out;
    out.reserve(GetSize());
    for (size_t i = 0; i < m_blocks.size(); ++i)
        out.append(m_blocks[i].get(), i + 1 < m_blocks.size() ? BlockSize : m_used);
    return out;
}

bool CXmlWriter::SaveToFile(std::u16string_view path) const
{
    const std::string target = core::NarrowPath(path);
    const std::string temporary = target + ".tmp";
    // An empty path counts as a failed open, so no file named just ".tmp" is made.
    std::FILE* f = target.empty() ? nullptr : core::OpenFileA(temporary.c_str(), "wt");
    if (!f) {
        KX_LOG("xmlwriter", diag::LogError, "Cannot open file to save (\"%s\")", target.c_str());
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < m_blocks.size() && ok; ++i)
        ok = WriteWithCrLf(f, m_blocks[i].get(), i + 1 < m_blocks.size() ? BlockSize : m_used);
    // The stream's buffer must reach the system before fsync can push it to the disk. Each call
    // stands before "&& ok", so it runs even after a failure and the file is always closed.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // The rename comes last, so a failed write leaves the earlier target as it was.
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        KX_LOG("xmlwriter", diag::LogError, "Cannot write file to save (\"%s\")", target.c_str());
        return false;
    }
    return true;
}

} // namespace kx::misc
