#pragma once
// Accumulates XML text in fixed 256 KB blocks (nothing written is ever moved) and saves it in one go.
// No pretty-printing: the element class puts one line end after every tag and indents nothing.

#include "core/lifetime/LiveObject.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kx::misc {

// A live object: elements that outlive their writer (script-owned ones may) then write nothing.
class CXmlWriter : public CLiveObject {
public:
    static constexpr size_t BlockSize = 262144;

    // With declaration: starts with <?xml version="1.0" encoding="UTF-8"?> and a line end.
    explicit CXmlWriter(bool declaration);
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // Appends length bytes, or up to the terminator when length is -1.
    void Write(const char* text, long length = -1);
    // Appends the text as escaped UTF-8.
    void Write(std::u16string_view text);

    // Writes the whole text, every line feed stored as CR LF, through a temporary file renamed over the target,
    // so an interrupted save never leaves a cut file behind. Logs and returns false on failure; the text stays.
    // With crc, it receives the CalcCRC of the bytes written (as they are on disk, CR LF included).
    bool SaveToFile(std::u16string_view path, uint32_t* crc = nullptr) const;

    size_t GetSize() const { return (m_blocks.size() - 1) * BlockSize + m_used; }
    size_t BlockCount() const { return m_blocks.size(); }
    std::string GetText() const;
    // The bytes SaveToFile writes (CR LF line ends), for a caller that must know them before any reaches the disk.
    std::string GetFileBytes() const;

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0;
};

} // namespace kx::misc
