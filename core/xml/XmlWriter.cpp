/*
 * Collects XML text in a chain of fixed-size blocks and hands it out as one string or as a saved
 * file. Writes fill the last block and add another only when more bytes come, so every block but
 * the last is full and one fill count serves them all. Line feeds stay bare in memory; both the
 * file bytes and the save turn them into CR LF through the same helper, so the two agree.
 */
#include "core/xml/XmlWriter.h"

#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"
#include "core/files/FileUtils.h"
#include "core/files/FolderLock.h"
#include "core/files/SafeFileWriter.h"
#include "core/text/TextConversion.h"

#include <cstdio>
#include <cstring>

namespace kx::misc {

namespace {
constexpr const char* Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The file holds what a text-mode write of old produced: every LF preceded by a CR. put(bytes, count) takes
// each piece in order and says whether it was taken.
template <class Put>
bool ForEachCrLfPiece(const char* data, size_t size, Put&& put)
{
    // "a\nb" goes out as "a", CR LF, "b". Each LF is handled without looking at its neighbours, so
    // a block border may fall anywhere; a CR already before an LF is kept, giving two.
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n')
            continue;
        if (!put(data + start, i - start) || !put("\r\n", 2))
            return false;
        start = i + 1;
    }
    return put(data + start, size - start);
}

bool WriteWithCrLf(core::CSafeFileWriter& out, const char* data, size_t size, uint32_t& crc)
{
    return ForEachCrLfPiece(data, size, [&](const char* bytes, size_t count) {
        crc = misc::ContinueCRC(crc, bytes, count);
        return out.Write(bytes, count);
    });
}
} // namespace

CXmlWriter::CXmlWriter(bool declaration)
{
    m_blocks.reserve(16);
    // There is a block from the start: GetSize subtracts one from the block count, and Write uses
    // the last block unchecked.
    m_blocks.push_back(std::make_unique<char[]>(BlockSize));
    if (declaration)
        Write(Declaration);
}

void CXmlWriter::Write(const char* text, long length)
{
    if (!text)
        return;
    size_t n = length < 0 ? std::strlen(text) : size_t(length);
    // With 4 bytes of room and 10 to write, 4 fill this block and 6 open the next. Text that fits
    // exactly leaves the block full and adds none.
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

std::string CXmlWriter::GetFileBytes() const
{
    std::string out;
    out.reserve(GetSize() + GetSize() / 16);
    for (size_t i = 0; i < m_blocks.size(); ++i)
        ForEachCrLfPiece(m_blocks[i].get(), i + 1 < m_blocks.size() ? BlockSize : m_used,
                         [&](const char* bytes, size_t count) {
                             out.append(bytes, count);
                             return true;
                         });
    return out;
}

bool CXmlWriter::SaveToFile(std::u16string_view path, uint32_t* crc) const
{
    uint32_t written = 0;
    core::CSafeFileWriter out(core::NarrowPath(path));
    if (!out.Open()) {
        core::ReportWriteFailure("xmlwriter", "Cannot open file to save (\"" + core::ShownPath(out.GetTarget()) +
                                                  "\": " + std::strerror(core::LastWriteError()) + ")");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < m_blocks.size() && ok; ++i)
        ok = WriteWithCrLf(out, m_blocks[i].get(), i + 1 < m_blocks.size() ? BlockSize : m_used, written);
    // A failed write skips the commit.
    if (!ok || !out.Commit()) {
        core::ReportWriteFailure("xmlwriter", "Cannot write file to save (\"" + core::ShownPath(out.GetTarget()) +
                                                  "\": " + std::strerror(core::LastWriteError()) + ")");
        return false;
    }
    // Set only after the commit, so a failed save leaves the caller's value untouched.
    if (crc)
        *crc = written;
    return true;
}

} // namespace kx::misc
