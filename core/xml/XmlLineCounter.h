#pragma once
// Lines and columns of places in a document held in memory, for the reports of the XML reader and of the loaders
// that name a place in the file they read.

namespace kx::misc {

// A 1-based line and column (columns count bytes).
struct XmlPlace {
    int line = 1;
    int column = 1;
};

// The place of a byte in a document, counted on from the place asked before: asked in document order, as a reader
// asks, each byte is counted once; a place before the last one asked counts back from there.
class CXmlLineCounter {
public:
    explicit CXmlLineCounter(const char* begin) : m_begin(begin), m_at(begin), m_lineStart(begin) {}
    XmlPlace PlaceOf(const char* at);

private:
    const char* m_begin;
    const char* m_at;
    const char* m_lineStart;
    int m_line = 1;
};

// The 1-based line of a place in a document that begins at begin, for a report made once (a reader that reports
// many places counts with one CXmlLineCounter).
int XmlLineAt(const char* begin, const char* at);

} // namespace kx::misc
