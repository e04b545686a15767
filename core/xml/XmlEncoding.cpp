#include "core/xml/XmlEncoding.h"

#include "core/diag/Logger.h"
#include "core/text/TextConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr uint32_t kReplacement = 0xFFFD;

// The five bytes windows-1252 gives no character.
bool UndefinedIn1252(unsigned char byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// A byte-order mark that the declaration contradicts: the mark decides, as XML has it, and the declaration is named so
// that it is mended. Returns the encoding the declaration gives when there is no mark.
XmlEncoding DeclaredEncoding(std::string_view declaration, bool utf8Mark, std::string_view source,
                             CXmlLineCounter& lines)
{
    XmlEncoding encoding = XmlEncoding::Utf8;
    const std::string_view name = EncodingName(declaration);
    if (name.empty())
        return encoding;
    const bool known = EncodingNamed(name, encoding);
    const int shown = int(std::min<size_t>(name.size(), 40));
    if (utf8Mark && (!known || encoding != XmlEncoding::Utf8)) {
        const XmlPlace place = lines.PlaceOf(name.data());
        KX_LOG("core", diag::LogWarning,
               "ParseXml: %.*s:%d:%d: the declaration names %.*s, but the file begins with UTF-8's byte-order mark, "
               "which decides: read as UTF-8; declare encoding=\"utf-8\"",
               int(source.size()), source.data(), place.line, place.column, shown, name.data());
        return XmlEncoding::Utf8;
    }
    if (!known) {
        KX_LOG("core", diag::LogWarning,
               "ParseXml: %.*s: the encoding \"%.*s\" is not one the engine reads (UTF-8, ISO-8859-1, windows-1252): "
               "the file is read as UTF-8",
               int(source.size()), source.data(), shown, name.data());
        return XmlEncoding::Utf8;
    }
    return encoding;
}

// What comes before the declaration is no part of the document: XML has the declaration begin the file. Blanks there
// are read past silently (they do no harm); anything else is named, once.
void CheckBeforeDeclaration(const char* from, const char* declaration, std::string_view source, CXmlLineCounter& lines)
{
    const char* first = from;
    while (first < declaration && IsXmlBlank(*first))
        ++first;
    if (first == declaration)
        return;
    bool utf8 = true;
    for (const char* p = from; p < declaration && utf8;) {
        const size_t n = Utf8SequenceAt(std::string_view(p, size_t(declaration - p)));
        utf8 = n > 0;
        p += n;
    }
    const XmlPlace place = lines.PlaceOf(first);
    KX_LOG("core", diag::LogWarning,
           "ParseXml: %.*s:%d:%d: %zu bytes before the declaration%s are skipped: the declaration begins the file",
           int(source.size()), source.data(), place.line, place.column, size_t(declaration - from),
           utf8 ? "" : ", not UTF-8 among them,");
}

// Bytes that stand for no character where they are read as U+FFFD, named once at the first with how many there are.
void CheckUndefined(const char* from, const char* end, std::string_view source, CXmlLineCounter& lines)
{
    const char* first = nullptr;
    size_t count = 0;
    for (const char* p = from; p < end; ++p)
        if (UndefinedIn1252(static_cast<unsigned char>(*p))) {
            first = first ? first : p;
            ++count;
        }
    if (!first)
        return;
    const XmlPlace place = lines.PlaceOf(first);
    KX_LOG("core", diag::LogWarning,
           "ParseXml: %.*s:%d:%d: the byte 0x%02X stands for no character in windows-1252: read as U+FFFD (the first "
           "of %zu such bytes)",
           int(source.size()), source.data(), place.line, place.column, unsigned(static_cast<unsigned char>(*first)),
           count);
}

bool CheckZeros(const char* from, const char* end, std::string_view source, CXmlLineCounter& lines)
{
    const void* first = std::memchr(from, 0, size_t(end - from));
    if (!first)
        return false;
    const char* at = static_cast<const char*>(first);
    const size_t count = size_t(std::count(at, end, '\0'));
    const XmlPlace place = lines.PlaceOf(at);
    KX_LOG("core", diag::LogWarning,
           "ParseXml: %.*s:%d:%d: a zero byte, which XML does not allow: read as U+FFFD (the first of %zu)",
           int(source.size()), source.data(), place.line, place.column, count);
    return true;
}

} // namespace

const XmlWideText* XmlWideTextOf(const char* begin, const char* end)
{
    static const XmlWideText kinds[] = {
        {"UTF-32 (little-endian, with a byte-order mark)",
         "UTF-32 text (little-endian, with a byte-order mark; save the file as UTF-8)"},
        {"UTF-32 (big-endian, with a byte-order mark)",
         "UTF-32 text (big-endian, with a byte-order mark; save the file as UTF-8)"},
        {"UTF-16 (little-endian, with a byte-order mark)",
         "UTF-16 text (little-endian, with a byte-order mark; save the file as UTF-8)"},
        {"UTF-16 (big-endian, with a byte-order mark)",
         "UTF-16 text (big-endian, with a byte-order mark; save the file as UTF-8)"},
        {"UTF-32 (little-endian, without a byte-order mark)",
         "UTF-32 text (little-endian, without a byte-order mark; save the file as UTF-8)"},
        {"UTF-32 (big-endian, without a byte-order mark)",
         "UTF-32 text (big-endian, without a byte-order mark; save the file as UTF-8)"},
        {"UTF-16 (little-endian, without a byte-order mark)",
         "UTF-16 text (little-endian, without a byte-order mark; save the file as UTF-8)"},
        {"UTF-16 (big-endian, without a byte-order mark)",
         "UTF-16 text (big-endian, without a byte-order mark; save the file as UTF-8)"},
    };
    const std::string_view bytes(begin, size_t(end - begin));
    const auto begins = [&](std::string_view start) { return bytes.substr(0, start.size()) == start; };
    using namespace std::string_view_literals;
    // A document begins with "<" or a blank, so its first character has zero bytes beside it in a wide encoding and
    // none in UTF-8 or a single-byte code page. The four-byte forms are looked for first: UTF-32's little-endian mark
    // begins as UTF-16's does.
    const auto zero = [&](size_t i) { return i < bytes.size() && bytes[i] == 0; };
    const auto some = [&](size_t i) { return i < bytes.size() && bytes[i] != 0; };
    if (begins("\xFF\xFE\0\0"sv))
        return &kinds[0];
    if (begins("\0\0\xFE\xFF"sv))
        return &kinds[1];
    if (begins("\xFF\xFE"sv))
        return &kinds[2];
    if (begins("\xFE\xFF"sv))
        return &kinds[3];
    if (some(0) && zero(1) && zero(2) && zero(3))
        return &kinds[4];
    if (zero(0) && zero(1) && zero(2) && some(3))
        return &kinds[5];
    if (some(0) && zero(1) && some(2) && zero(3))
        return &kinds[6];
    if (zero(0) && some(1) && zero(2) && some(3))
        return &kinds[7];
    return nullptr;
}

XmlEncodingRead ReadXmlEncoding(const char* begin, const char* declarationEnd, const char* end, std::string_view source,
                                CXmlLineCounter& lines)
{
    const bool utf8Mark = declarationEnd - begin >= 3 && std::memcmp(begin, kUtf8Mark, 3) == 0;
    const char* const from = utf8Mark ? begin + 3 : begin;
    const void* lt = std::memchr(from, '<', size_t(declarationEnd - from));
    const char* const declaration = lt ? static_cast<const char*>(lt) : from;
    CheckBeforeDeclaration(from, declaration, source, lines);

    XmlEncodingRead read;
    read.encoding =
        DeclaredEncoding(std::string_view(declaration, size_t(declarationEnd - declaration)), utf8Mark, source, lines);
    if (read.encoding == XmlEncoding::Utf8)
        CheckUtf8(declarationEnd, end, source, lines);
    else if (read.encoding == XmlEncoding::Windows1252)
        CheckUndefined(declarationEnd, end, source, lines);
    read.zeros = CheckZeros(declarationEnd, end, source, lines);
    return read;
}

void AppendXmlText(std::string& out, const char* p, const char* end, XmlEncoding encoding)
{
    if (encoding == XmlEncoding::Utf8) {
        while (p < end) {
            const void* zero = std::memchr(p, 0, size_t(end - p));
            const char* stop = zero ? static_cast<const char*>(zero) : end;
            out.append(p, size_t(stop - p));
            if (stop == end)
                break;
            AppendUtf8(out, kReplacement);
            p = stop + 1;
        }
        return;
    }
    const bool windows = encoding == XmlEncoding::Windows1252;
    for (; p < end; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        AppendUtf8(out,
                   byte == 0 || (windows && UndefinedIn1252(byte)) ? kReplacement : SingleByteCharacter(byte, windows));
    }
}

} // namespace kx::misc
