/*
 * Moves a remembered position to the byte asked for, adjusting the line number by the newlines
 * crossed.
 */
#include "core/xml/XmlLineCounter.h"

#include <algorithm>
#include <cstring>

namespace kx::misc {

XmlPlace CXmlLineCounter::PlaceOf(const char* at)
{
    if (at < m_at) {
        m_line -= int(std::count(at, m_at, '\n'));
        m_lineStart = at;
        while (m_lineStart > m_begin && m_lineStart[-1] != '\n')
            --m_lineStart;
    } else {
        while (const void* newline = std::memchr(m_at, '\n', size_t(at - m_at))) {
            ++m_line;
            m_at = static_cast<const char*>(newline) + 1;
            m_lineStart = m_at;
        }
    }
    m_at = at;
    return {m_line, int(at - m_lineStart) + 1};
}

int XmlLineAt(const char* begin, const char* at) { return CXmlLineCounter(begin).PlaceOf(at).line; }

} // namespace kx::misc
