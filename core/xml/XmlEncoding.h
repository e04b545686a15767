#pragma once
// The encodings the XML reader takes and what it says about them. Values and texts reach the reader's callbacks as
// UTF-8 whatever the declaration names: UTF-8 (and a declaration without an encoding) as written, ISO-8859-1 and
// windows-1252 converted. Bytes that are not UTF-8 in a file that says it is are named once, at their place, with the
// encoding they look like, and kept as written (the player's own files may hold such bytes from scripts and must read
// back as saved); an encoding the engine does not read is named and the file read as UTF-8. A byte-order mark
// decides over the declaration, as XML has it; a file in UTF-16 or UTF-32 is named and not read.

#include "core/xml/XmlLineCounter.h"
#include "core/xml/XmlReader.h"

#include <string>
#include <string_view>

namespace kx::misc {

enum class XmlEncoding { Utf8, Latin1, Windows1252 };

inline bool XmlAllAscii(const char* p, const char* end)
{
    unsigned char acc = 0;
    for (; p < end; ++p)
        acc |= static_cast<unsigned char>(*p);
    return acc < 0x80;
}

// A document in a wide encoding (UTF-16 or UTF-32), which the reader does not take: what it is, for the log line and
// for the reader's problem; null when the document does not begin as one does.
struct XmlWideText {
    const char* said;
    const char* problem;
};
const XmlWideText* XmlWideTextOf(const char* begin, const char* end);

// How a document is read, from its first bytes to the end of its declaration's tag (declarationEnd); what does not fit
// is named in the log with source and the place lines gives: a byte-order mark that the declaration contradicts (the
// mark decides), what comes before the declaration (skipped), bytes that stand for no character in the encoding read
// and zero bytes (both read as U+FFFD), each once, at the first.
struct XmlEncodingRead {
    XmlEncoding encoding = XmlEncoding::Utf8;
    // The document holds a zero byte after its declaration.
    bool zeros = false;
};
XmlEncodingRead ReadXmlEncoding(const char* begin, const char* declarationEnd, const char* end, std::string_view source,
                                CXmlLineCounter& lines);

// The bytes of [p, end) added to out as UTF-8: a single-byte document's converted, a UTF-8 one's as they are. A zero
// byte, and a byte that stands for no character in windows-1252, give U+FFFD.
void AppendXmlText(std::string& out, const char* p, const char* end, XmlEncoding encoding);

} // namespace kx::misc
