#pragma once
// The encodings the XML reader takes and what it says about them. Values and texts reach the reader's callbacks as
// UTF-8 whatever the declaration names: UTF-8 (and a declaration without an encoding) as written, ISO-8859-1 and
// windows-1252 converted. Bytes that are not UTF-8 in a file that says it is are named once, at their place, with the
// encoding they look like, and kept as written (the player's own files may hold such bytes from scripts and must read
// back as saved); an encoding the engine does not read is named and the file read as UTF-8.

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

// The encoding a document is read in, from its declaration (the bytes from the document's start to the end of the
// declaration's tag); what does not fit is named in the log with source and the place lines gives. body is where the
// document goes on after the declaration.
XmlEncoding ReadXmlEncoding(std::string_view declaration, const char* body, const char* end, std::string_view source,
                            CXmlLineCounter& lines);

// The bytes of [p, end) of a single-byte document added to out as UTF-8.
void AppendXmlSingleByte(std::string& out, const char* p, const char* end, XmlEncoding encoding);

} // namespace kx::misc
