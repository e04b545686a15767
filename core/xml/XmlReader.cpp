#include "core/xml/XmlReader.h"

#include "core/diag/Logger.h"
#include "core/text/TextConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace kx::misc {

namespace {

struct NameTable {
    bool name[256] = {};
    constexpr NameTable()
    {
        for (int c = 'a'; c <= 'z'; ++c)
            name[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            name[c] = true;
        for (int c = '0'; c <= '9'; ++c)
            name[c] = true;
        name[int('_')] = true;
    }
};
constexpr NameTable kNames;

inline bool IsName(char c) { return kNames.name[static_cast<unsigned char>(c)]; }

// Length of the UTF-8 sequence that a lead byte announces; invalid leads count as one byte.
inline size_t SequenceLength(unsigned char c)
{
    if (c < 0xC2)
        return 1;
    if (c < 0xE0)
        return 2;
    if (c < 0xF0)
        return 3;
    if (c < 0xF5)
        return 4;
    return 1;
}

inline bool AllAscii(const char* p, const char* end)
{
    unsigned char acc = 0;
    for (; p < end; ++p)
        acc |= static_cast<unsigned char>(*p);
    return acc < 0x80;
}

// First occurrence of c in [p, end); in UTF-8 mode stepping over whole sequences, so a byte that a lead byte
// claims is never taken for c. Returns end when absent.
const char* FindByte(const char* p, const char* end, char c, bool utf8)
{
    const char* hit = static_cast<const char*>(std::memchr(p, c, size_t(end - p)));
    if (!hit)
        hit = end;
    if (!utf8 || AllAscii(p, hit))
        return hit;
    while (p < end) {
        const unsigned char b = static_cast<unsigned char>(*p);
        if (b == static_cast<unsigned char>(c))
            return p;
        const size_t step = SequenceLength(b);
        p += step < size_t(end - p) ? step : size_t(end - p);
    }
    return end;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool StartsWith(const char* p, const char* end, const char* text, size_t n)
{
    return size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
}

constexpr uint32_t kLastCharacter = 0x10FFFF;
// A document full of slips names the first few; the rest are read the same way, unnamed.
constexpr int kMaxSlipReports = 20;

class Parser {
public:
    Parser(const char* data, size_t size, void* user, std::string_view source)
        : m_begin(data), m_end(data + size), m_user(user), m_source(source.empty() ? "(document)" : source),
          m_lines(data)
    {
    }

    XmlElementCallback onElementStart = nullptr;
    XmlAttributeCallback onAttribute = nullptr;
    XmlElementCallback onStartTagEnd = nullptr;
    XmlElementCallback onElementEnd = nullptr;
    XmlTextCallback onText = nullptr;

    // The document read, and the first end tag that did not match named when nothing else named it.
    bool Run()
    {
        const bool read = Read();
        if (m_mismatch.endTag && !m_mismatch.named)
            NoteSlip(m_mismatch.endTag, MismatchText(m_mismatch));
        return read;
    }
    bool IsEndedEarly() const { return m_endedEarly; }
    const XmlProblem& GetProblem() const { return m_problem; }

private:
    // An end tag whose name is not that of the element it closes (end tags close by count).
    struct Mismatch {
        const char* endTag = nullptr;
        XmlSlice endName;
        // The innermost open element, which the end tag closes.
        XmlSlice open;
        int openLine = 0;
        // An element further out has the end tag's name: the innermost one was left open.
        bool leftOpen = false;
        // Said already, as the slip or as the document's problem.
        bool named = false;
    };

    bool Read();
    void Note(const char* what, const char* at)
    {
        m_problem = {};
        m_problem.what = what;
        const XmlPlace place = m_lines.PlaceOf(std::min(at, m_end));
        m_problem.line = place.line;
        m_problem.column = place.column;
    }
    bool Fail(const char* what, const char* at)
    {
        Note(what, at);
        KX_LOG("core", diag::LogWarning, "ParseXml: %.*s: %s at line %d, column %d", int(m_source.size()),
               m_source.data(), what, m_problem.line, m_problem.column);
        return false;
    }
    // The count of open elements went wrong: blamed on the first end tag that did not match, when one did not.
    bool CountFailed(const char* what, const char* at)
    {
        if (!m_mismatch.endTag)
            return Fail(what, at);
        NoteMismatch();
        KX_LOG("core", diag::LogWarning, "ParseXml: %.*s: %s", int(m_source.size()), m_source.data(),
               DescribeXmlProblem(m_problem).c_str());
        return false;
    }
    bool CountEndedEarly(int depth)
    {
        if (m_mismatch.endTag) {
            NoteMismatch();
        } else {
            Note("an element not closed", OpenElement(depth));
            m_problem.name = m_stack[depth - 1].name;
        }
        m_endedEarly = true;
        return true;
    }
    void NoteMismatch()
    {
        if (m_mismatch.leftOpen) {
            Note("an element not closed", m_mismatch.open.data - 1);
            m_problem.name = m_mismatch.open;
        } else {
            Note("an end tag that closes no open element", m_mismatch.endTag);
            m_problem.name = m_mismatch.endName;
            m_problem.endTag = true;
        }
        m_mismatch.named = true;
    }
    // An end tag at lt whose name is not that of the innermost open element: when an element further out has it,
    // the innermost one was left open; otherwise the end tag closes nothing of its own. Either way it is read as the
    // innermost element's end. The first is kept: when the count of open elements goes wrong, it is what is blamed;
    // the later ones are named at once.
    void CheckEndTag(const char* lt, XmlSlice name, int depth)
    {
        if (name.size == 0 || depth == 0 || Same(name, m_stack[depth - 1].name))
            return;
        Mismatch mismatch{lt, name, m_stack[depth - 1].name, m_stack[depth - 1].line};
        for (int i = depth - 2; i >= 0 && !mismatch.leftOpen; --i)
            mismatch.leftOpen = Same(name, m_stack[i].name);
        if (!m_mismatch.endTag)
            m_mismatch = mismatch;
        else
            NoteSlip(lt, MismatchText(mismatch));
    }
    static std::string MismatchText(const Mismatch& m)
    {
        return "the end tag </" + std::string(m.endName.data, m.endName.size) + "> does not match <" +
               std::string(m.open.data, m.open.size) + "> of line " + std::to_string(m.openLine) + ": read as its end";
    }
    static bool Same(XmlSlice a, XmlSlice b) { return a.size == b.size && std::memcmp(a.data, b.data, a.size) == 0; }
    // A document cut short keeps what was read before the cut: files that end early still load. at is where the
    // thing left open began.
    bool EndedEarly(const char* what, const char* at)
    {
        Note(what, at);
        m_endedEarly = true;
        return true;
    }
    // The innermost element still open, or the end when none is.
    const char* OpenElement(int depth) const { return depth > 0 ? m_stack[depth - 1].name.data - 1 : m_end; }
    XmlSlice Decode(const char* p, const char* end, bool terminate);
    size_t ReadCharacterReference(const char* p, const char* end);
    void NoteReference(const char* at, const char* end, const char* what);
    // A slip the reader reads past: named in the log at its place.
    void NoteSlip(const char* at, const std::string& what);
    // The text from at for a log line: up to shown bytes, not past the line.
    std::string_view Excerpt(const char* at, const char* end, size_t shown) const;

    const char* m_begin;
    const char* m_end;
    void* m_user;
    std::string_view m_source;
    int m_slips = 0;
    CXmlLineCounter m_lines;
    bool m_utf8 = false;
    bool m_endedEarly = false;
    XmlProblem m_problem;
    Mismatch m_mismatch;
    std::string m_scratch;
    XmlStackEntry m_stack[kXmlMaxDepth];
};

// Entities: the five named ones and character references (ReadCharacterReference). Anything else is kept as it is
// written.
XmlSlice Parser::Decode(const char* p, const char* end, bool terminate)
{
    m_scratch.clear();
    const char* quiet = nullptr;
    while (p < end) {
        const char c = *p;
        if (m_utf8 && static_cast<unsigned char>(c) >= 0xC2) {
            const size_t n = std::min(SequenceLength(static_cast<unsigned char>(c)), size_t(end - p));
            m_scratch.append(p, n);
            p += n;
            continue;
        }
        if (c != '&') {
            m_scratch.push_back(c);
            ++p;
            continue;
        }
        static const struct {
            const char* text;
            size_t size;
            char value;
        } named[] = {
            {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
        };
        bool done = false;
        for (const auto& e : named) {
            if (StartsWith(p, end, e.text, e.size)) {
                m_scratch.push_back(e.value);
                p += e.size;
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (StartsWith(p, end, "&#", 2)) {
            if (const size_t used = ReadCharacterReference(p, end)) {
                p += used;
                continue;
            }
        } else {
            // A run of them ("&&") is one slip.
            if (p != quiet)
                NoteSlip(p, "\"" + std::string(Excerpt(p, end, 16)) +
                                "\": an \"&\" that starts no entity (XML knows &amp; &lt; &gt; &quot; &apos; and "
                                "character references; an \"&\" itself is written &amp;): kept as written");
            quiet = p + 1;
        }
        m_scratch.push_back('&');
        ++p;
    }
    if (terminate)
        m_scratch.push_back('\0');
    return {m_scratch.data(), m_scratch.size()};
}

// "&#" and decimal digits, or "&#x" and hexadecimal ones, then ";": the character in the document's encoding
// (UTF-8, or the byte of that value in a single-byte document). One or two hexadecimal digits are what the
// engine's writer makes of a byte below 0x20 ("&#x00;" included): those keep the byte they stand for. Returns the
// bytes used, or 0 for a reference kept as written (named in the log: a bad one is a typo to mend).
size_t Parser::ReadCharacterReference(const char* p, const char* end)
{
    const bool hex = end - p > 2 && (p[2] == 'x' || p[2] == 'X');
    const char* digits = p + (hex ? 3 : 2);
    const char* q = digits;
    uint32_t value = 0;
    for (; q < end; ++q) {
        const int digit = hex ? HexDigit(*q) : (*q >= '0' && *q <= '9' ? *q - '0' : -1);
        if (digit < 0)
            break;
        // Saturates past the last character, so a long run of digits stays out of range.
        value = value > kLastCharacter ? value : value * (hex ? 16 : 10) + uint32_t(digit);
    }
    if (q == digits || q >= end || *q != ';') {
        NoteReference(p, q, "is not closed");
        return 0;
    }
    const size_t used = size_t(q + 1 - p);
    const bool writers = hex && q - digits <= 2;
    if ((value == 0 && !writers) || (value >= 0xD800 && value <= 0xDFFF) || value > kLastCharacter) {
        NoteReference(p, q + 1, "names no character");
        return 0;
    }
    if (!m_utf8) {
        if (value > 0xFF) {
            NoteReference(p, q + 1, "has no byte in the document's single-byte encoding");
            return 0;
        }
        m_scratch.push_back(static_cast<char>(value));
        return used;
    }
    AppendUtf8(m_scratch, value);
    return used;
}

void Parser::NoteReference(const char* at, const char* end, const char* what)
{
    NoteSlip(at, "the character reference \"" + std::string(Excerpt(at, end, 24)) + "\" " + what + "; kept as written");
}

void Parser::NoteSlip(const char* at, const std::string& what)
{
    if (++m_slips > kMaxSlipReports) {
        if (m_slips == kMaxSlipReports + 1)
            KX_LOG("core", diag::LogWarning, "ParseXml: %.*s: more slips, not named", int(m_source.size()),
                   m_source.data());
        return;
    }
    const XmlPlace place = m_lines.PlaceOf(at);
    KX_LOG("core", diag::LogWarning, "ParseXml: %.*s:%d:%d: %s", int(m_source.size()), m_source.data(), place.line,
           place.column, what.c_str());
}

std::string_view Parser::Excerpt(const char* at, const char* end, size_t shown) const
{
    const std::string_view text(at, std::min(size_t(end - at), shown));
    return text.substr(0, std::min(text.find('\n'), text.find('\r')));
}

bool Parser::Read()
{
    const char* p = static_cast<const char*>(std::memchr(m_begin, '>', size_t(m_end - m_begin)));
    if (!p)
        return Fail("no declaration", m_end);
    const std::string_view declaration(m_begin, size_t(p + 1 - m_begin));
    if (declaration.find("xml") == std::string_view::npos)
        return Fail("no xml declaration", m_begin);
    m_utf8 = declaration.find("utf-8") != std::string_view::npos || declaration.find("UTF-8") != std::string_view::npos;
    ++p;

    int d = 0;
    XmlStackEntry* const stack = m_stack;
    for (;;) {
        p = static_cast<const char*>(std::memchr(p, '<', size_t(m_end - p)));
        if (!p)
            return d > 0 ? CountEndedEarly(d) : true;
        const char* lt = p;
        ++p;
        if (p >= m_end)
            return EndedEarly("a tag not finished", lt);
        if (*p != '/') {
            if (d > 0)
                stack[d - 1].text.data = nullptr;
            if (StartsWith(p, m_end, "!--", 3)) {
                const char* q = p + 3;
                for (;;) {
                    q = static_cast<const char*>(std::memchr(q, '-', size_t(m_end - q)));
                    if (!q || m_end - q < 3)
                        return EndedEarly("a comment not closed", lt);
                    if (q[1] == '-' && q[2] == '>')
                        break;
                    ++q;
                }
                p = q + 3;
                continue;
            }
            while (p < m_end && *p == ' ')
                ++p;
            while (p < m_end && !IsName(*p))
                ++p;
            const char* name = p;
            while (p < m_end && IsName(*p))
                ++p;
            if (p >= m_end)
                return EndedEarly("a tag not finished", lt);
            if (d >= kXmlMaxDepth)
                return Fail("elements nest too deep", lt);
            XmlStackEntry& entry = stack[d];
            entry.name = {name, size_t(p - name)};
            entry.user[0] = entry.user[1] = entry.user[2] = nullptr;
            entry.text = {};
            entry.line = m_lines.PlaceOf(lt).line;
            if (onElementStart)
                onElementStart(m_user, stack, d);
            for (;;) {
                while (p < m_end && !IsName(*p) && *p != '/' && *p != '>')
                    ++p;
                if (p >= m_end)
                    return EndedEarly("a start tag not closed", lt);
                if (*p == '/' || *p == '>')
                    break;
                const char* attrName = p;
                while (p < m_end && IsName(*p))
                    ++p;
                const XmlSlice attr{attrName, size_t(p - attrName)};
                while (p < m_end && *p != '"' && *p != '\'')
                    ++p;
                if (p >= m_end)
                    return EndedEarly("an attribute without a value", attrName);
                const char quote = *p++;
                const char* value = p;
                const char* close = FindByte(p, m_end, quote, m_utf8);
                if (close >= m_end)
                    return EndedEarly("an attribute value not closed", attrName);
                p = close + 1;
                // A quote inside a value (or one left out) shifts every value after it: reading stops where the
                // value seems to end, and what was read stands. '?' ends a processing instruction.
                if (p < m_end && !IsXmlBlank(*p) && *p != '/' && *p != '>' && *p != '?')
                    return EndedEarly("a quote inside an attribute value, or no blank after one", p);
                if (const void* angle = std::memchr(value, '<', size_t(close - value)))
                    NoteSlip(static_cast<const char*>(angle), "a \"<\" in the value of " +
                                                                  std::string(attr.data, attr.size) +
                                                                  " (XML writes it &lt;): read as written");
                if (onAttribute) {
                    XmlSlice v{value, size_t(close - value)};
                    if (FindByte(value, close, '&', m_utf8) != close)
                        v = Decode(value, close, false);
                    onAttribute(m_user, stack, d, attr, v, m_utf8);
                }
            }
            if (onStartTagEnd)
                onStartTagEnd(m_user, stack, d);
            if (*p == '/') {
                if (p + 1 >= m_end)
                    return EndedEarly("a start tag not closed", lt);
                // Malformed: reading stops here and what was read stands.
                if (p[1] != '>')
                    return EndedEarly("a start tag not closed (\"/\" without \">\")", p);
                p += 2;
                if (onElementEnd)
                    onElementEnd(m_user, stack, d);
                continue;
            }
            ++p; // '>'
            entry.text = {p, 0};
            ++d;
            if (d < kXmlMaxDepth)
                stack[d].text = {};
            continue;
        }

        // End tag.
        if (d == 0)
            return CountFailed("end tag without an open element", lt);
        {
            const char* name = p + 1;
            const char* nameEnd = name;
            while (nameEnd < m_end && IsName(*nameEnd))
                ++nameEnd;
            // An end tag cut by the end of the document has no whole name to compare.
            if (nameEnd < m_end)
                CheckEndTag(lt, {name, size_t(nameEnd - name)}, d);
        }
        --d;
        if (p + 1 < m_end && p[1] == '>') {
            p += 2;
            continue;
        }
        XmlStackEntry& entry = stack[d];
        if (entry.text.data) {
            entry.text.size = size_t(lt - entry.text.data);
            if (onText) {
                const XmlSlice raw = entry.text;
                if (FindByte(raw.data, lt, '&', m_utf8) != lt) {
                    entry.text = Decode(raw.data, lt, true);
                    onText(m_user, stack, d, m_utf8);
                    entry.text = raw;
                } else {
                    onText(m_user, stack, d, m_utf8);
                }
            }
        }
        if (onElementEnd)
            onElementEnd(m_user, stack, d);
        const char* endTag = p;
        p = static_cast<const char*>(std::memchr(p, '>', size_t(m_end - p)));
        if (!p)
            return EndedEarly("an end tag not closed", endTag - 1);
        ++p;
    }
}

} // namespace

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

std::string DescribeXmlProblem(const XmlProblem& problem)
{
    const std::string at = " at line " + std::to_string(problem.line) + ", column " + std::to_string(problem.column);
    if (problem.name.size == 0)
        return std::string(problem.what ? problem.what : "not readable") + at;
    const std::string name(problem.name.data, problem.name.size);
    if (problem.endTag)
        return "</" + name + ">" + at + " closes no open element";
    return "<" + name + ">" + at + " is not closed";
}

bool ParseXml(const char* data, size_t size, void* user, XmlElementCallback onElementStart,
              XmlAttributeCallback onAttribute, XmlElementCallback onStartTagEnd, XmlElementCallback onElementEnd,
              XmlTextCallback onText, bool* endedEarly, XmlProblem* problem, std::string_view source)
{
    if (endedEarly)
        *endedEarly = false;
    if (problem)
        *problem = {};
    if (!data)
        size = 0;
    if (size == 0)
        return false;
    Parser parser(data, size, user, source);
    parser.onElementStart = onElementStart;
    parser.onAttribute = onAttribute;
    parser.onStartTagEnd = onStartTagEnd;
    parser.onElementEnd = onElementEnd;
    parser.onText = onText;
    const bool ok = parser.Run();
    if (endedEarly)
        *endedEarly = parser.IsEndedEarly();
    if (problem)
        *problem = parser.GetProblem();
    return ok;
}

} // namespace kx::misc
