#include "core/xml/XmlEncoding.h"

#include "core/diag/Logger.h"
#include "core/text/TextConversion.h"

#include <algorithm>

namespace kx::misc {

namespace {

// The value of encoding="..." in a declaration, empty when it names none.
std::string_view EncodingName(std::string_view declaration)
{
    for (size_t at = declaration.find("encoding"); at != std::string_view::npos;
         at = declaration.find("encoding", at + 1)) {
        size_t p = at + 8;
        while (p < declaration.size() && IsXmlBlank(declaration[p]))
            ++p;
        if (p >= declaration.size() || declaration[p] != '=')
            continue;
        ++p;
        while (p < declaration.size() && IsXmlBlank(declaration[p]))
            ++p;
        if (p >= declaration.size() || (declaration[p] != '"' && declaration[p] != '\''))
            continue;
        const size_t close = declaration.find(declaration[p], p + 1);
        if (close != std::string_view::npos)
            return declaration.substr(p + 1, close - p - 1);
    }
    return {};
}

// The encoding a name stands for, false when the reader does not know it. Names are compared as XML has them,
// whatever their case.
bool EncodingNamed(std::string_view name, XmlEncoding& encoding)
{
    std::string lower(name);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    static const struct {
        const char* name;
        XmlEncoding encoding;
    } known[] = {
        {"utf-8", XmlEncoding::Utf8},         {"utf8", XmlEncoding::Utf8},
        {"us-ascii", XmlEncoding::Utf8},      {"ascii", XmlEncoding::Utf8},
        {"iso-8859-1", XmlEncoding::Latin1},  {"iso8859-1", XmlEncoding::Latin1},
        {"iso_8859-1", XmlEncoding::Latin1},  {"latin1", XmlEncoding::Latin1},
        {"latin-1", XmlEncoding::Latin1},     {"windows-1252", XmlEncoding::Windows1252},
        {"cp1252", XmlEncoding::Windows1252},
    };
    for (const auto& k : known)
        if (lower == k.name) {
            encoding = k.encoding;
            return true;
        }
    return false;
}

// Bytes that are not UTF-8 in a file read as UTF-8 are named once, where the first is, with what the file looks like
// it was saved in: bytes of 0x80 to 0x9F among them are windows-1252's letters, otherwise ISO-8859-1's. They are
// not converted: the player's files may hold such bytes from scripts, and read back as they were saved.
void CheckUtf8(const char* from, const char* end, std::string_view source, CXmlLineCounter& lines)
{
    if (XmlAllAscii(from, end))
        return;
    const char* first = nullptr;
    bool windows = false;
    for (const char* p = from; p < end;) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        if (const size_t n = Utf8SequenceAt(std::string_view(p, size_t(end - p)))) {
            p += n;
            continue;
        }
        first = first ? first : p;
        windows = windows || static_cast<unsigned char>(*p) < 0xA0;
        ++p;
    }
    if (!first)
        return;
    const char* looks = windows ? "windows-1252" : "ISO-8859-1";
    const XmlPlace place = lines.PlaceOf(first);
    KX_LOG("core", diag::LogWarning,
           "ParseXml: %.*s:%d:%d: the file is not UTF-8 (its bytes look like %s): its letters beyond ASCII are kept "
           "as written and show garbled; save it as UTF-8, or declare encoding=\"%s\"",
           int(source.size()), source.data(), place.line, place.column, looks, looks);
}

} // namespace

XmlEncoding ReadXmlEncoding(std::string_view declaration, const char* body, const char* end, std::string_view source,
                            CXmlLineCounter& lines)
{
    XmlEncoding encoding = XmlEncoding::Utf8;
    const std::string_view name = EncodingName(declaration);
    if (!name.empty() && !EncodingNamed(name, encoding)) {
        KX_LOG("core", diag::LogWarning,
               "ParseXml: %.*s: the encoding \"%.*s\" is not one the engine reads (UTF-8, ISO-8859-1, windows-1252): "
               "the file is read as UTF-8",
               int(source.size()), source.data(), int(std::min<size_t>(name.size(), 40)), name.data());
        encoding = XmlEncoding::Utf8;
    }
    if (encoding == XmlEncoding::Utf8)
        CheckUtf8(body, end, source, lines);
    return encoding;
}

void AppendXmlSingleByte(std::string& out, const char* p, const char* end, XmlEncoding encoding)
{
    for (; p < end; ++p)
        AppendUtf8(out, SingleByteCharacter(static_cast<unsigned char>(*p), encoding == XmlEncoding::Windows1252));
}

} // namespace kx::misc
