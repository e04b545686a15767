#include "core/xml/XmlReader.h"

#include "core/diag/Logger.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlEncoding.h"
#include "core/xml/XmlLineCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

namespace kx::misc {

namespace {

// Names as XML 1.0 has them: every byte beyond ASCII is part of a letter, since UTF-8 letters are.
struct NameTable {
    bool name[256] = {};
    bool start[256] = {};
    constexpr NameTable()
    {
        for (int c = 'a'; c <= 'z'; ++c)
            start[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            start[c] = true;
        for (int c = 0x80; c < 256; ++c)
            start[c] = true;
        start[int('_')] = start[int(':')] = true;
        for (int c = 0; c < 256; ++c)
            name[c] = start[c];
        for (int c = '0'; c <= '9'; ++c)
            name[c] = true;
        name[int('-')] = name[int('.')] = true;
    }
};
constexpr NameTable kNames;

inline bool IsName(char c) { return kNames.name[static_cast<unsigned char>(c)]; }
inline bool IsNameStart(char c) { return kNames.start[static_cast<unsigned char>(c)]; }

// First occurrence of c in [p, end), or end. Markup is ASCII in every encoding the reader takes, and no byte of a
// UTF-8 letter is ASCII: a byte that is not UTF-8 never hides the one after it.
const char* FindByte(const char* p, const char* end, char c)
{
    const void* hit = std::memchr(p, c, size_t(end - p));
    return hit ? static_cast<const char*>(hit) : end;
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
constexpr char kMarkup[] = "markup that the saved files never hold (a document type, an entity declaration, a CDATA "
                           "section or a processing instruction)";
constexpr char kNotWritten[] = "a start tag that is not written as the game writes one";

std::atomic<size_t> g_documentsRead{0};

class Parser {
public:
    Parser(const char* data, size_t size, void* user, std::string_view source, bool strict)
        : m_begin(data), m_end(data + size), m_user(user), m_source(source.empty() ? "(document)" : source),
          m_lines(data), m_strict(strict)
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
    const std::string& Refusal() const { return m_refusal; }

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
    const char* ReadDeclaration();
    const char* ReadStrictDeclaration();
    // In strict mode, the text between two tags: blanks only outside the element, known references inside it.
    bool CheckText(const char* p, const char* end, int depth, bool rootSeen);
    bool CheckEndTag(const char* lt, const char* name, int depth, const char*& p);
    // Strict mode: c after the blanks at p, where p is left; else ends early (what cut, at began) or is refused.
    bool Expect(const char*& p, char c, const char* cut, const char* began, const char* other);

    void Note(const char* what, const char* at)
    {
        m_problem = {};
        m_problem.what = what;
        const XmlPlace place = m_lines.PlaceOf(std::min(at, m_end));
        m_problem.line = place.line;
        m_problem.column = place.column;
    }
    // Strict mode stops at the first thing beyond the writer's forms, silently: the caller says what it does.
    bool Refuse(const std::string& what, const char* at)
    {
        if (m_refusal.empty())
            m_refusal = what + " at line " + std::to_string(m_lines.PlaceOf(std::min(at, m_end)).line);
        return false;
    }
    bool Refused() const { return !m_refusal.empty(); }
    bool Fail(const char* what, const char* at)
    {
        Note(what, at);
        if (m_strict)
            return Refuse(what, at);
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
        if (m_strict)
            return Refuse("ends early: <" + std::string(m_problem.name.data, m_problem.name.size) + "> is not closed",
                          OpenElement(depth));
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
    void NoteEndTag(const char* lt, XmlSlice name, int depth)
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
        return m_strict ? Refuse(std::string("ends early: ") + what, at) : true;
    }
    // Malformed where the lenient reading stops and keeps what it read; in strict mode the document is refused there.
    bool Stops(const char* what, const char* at) { return m_strict ? Refuse(what, at) : EndedEarly(what, at); }
    // The innermost element still open, or the end when none is.
    const char* OpenElement(int depth) const { return depth > 0 ? m_stack[depth - 1].name.data - 1 : m_end; }
    // Whether a value or text must go through Decode: it holds a reference, letters to convert or a zero byte.
    bool NeedsDecoding(const char* p, const char* end) const
    {
        return FindByte(p, end, '&') != end || (m_encoding != XmlEncoding::Utf8 && !XmlAllAscii(p, end)) ||
               (m_zeros && FindByte(p, end, '\0') != end);
    }
    XmlSlice Decode(const char* p, const char* end, bool terminate);
    size_t ReadCharacterReference(const char* p, const char* end);
    void NoteReference(const char* at, const char* end, const char* what);
    void NoteBadEntity(const char* at, const char* end);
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
    bool m_strict;
    std::string m_refusal;
    XmlEncoding m_encoding = XmlEncoding::Utf8;
    bool m_zeros = false;
    bool m_endedEarly = false;
    XmlProblem m_problem;
    Mismatch m_mismatch;
    std::string m_scratch;
    XmlStackEntry m_stack[kXmlMaxDepth];
};

// Entities: the five named ones and character references (ReadCharacterReference). Anything else is kept as it is
// written. Letters of a single-byte document become UTF-8; a zero byte, and a byte that is no character, U+FFFD.
XmlSlice Parser::Decode(const char* p, const char* end, bool terminate)
{
    m_scratch.clear();
    const char* quiet = nullptr;
    while (p < end) {
        const char* amp = FindByte(p, end, '&');
        AppendXmlText(m_scratch, p, amp, m_encoding);
        p = amp;
        if (p == end)
            break;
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
        } else if (m_strict) {
            NoteBadEntity(p, end);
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

// "&#" and decimal digits, or "&#x" and hexadecimal ones, then ";": the character, as UTF-8. One or two
// hexadecimal digits are what the engine's writer makes of a byte below 0x20 ("&#x00;" included): those keep the
// byte they stand for. Returns the bytes used, or 0 for a reference kept as written (named in the log: a bad one is a
// typo to mend).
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
    if (m_strict && (q == digits || q >= end || *q != ';')) {
        NoteBadEntity(p, end);
        return 0;
    }
    if (q == digits || q >= end || *q != ';') {
        NoteReference(p, q, "is not closed");
        return 0;
    }
    const bool writers = hex && q - digits <= 2;
    if ((value == 0 && !writers) || (value >= 0xD800 && value <= 0xDFFF) || value > kLastCharacter) {
        NoteReference(p, q + 1, "names no character");
        return 0;
    }
    AppendUtf8(m_scratch, value);
    return size_t(q + 1 - p);
}

void Parser::NoteReference(const char* at, const char* end, const char* what)
{
    if (m_strict)
        return NoteBadEntity(at, end);
    NoteSlip(at, "the character reference \"" + std::string(Excerpt(at, end, 24)) + "\" " + what + "; kept as written");
}

// In strict mode: shown up to its ";" (or 24 bytes), within the value or text that holds it.
void Parser::NoteBadEntity(const char* at, const char* end)
{
    const std::string_view rest(at, size_t(end - at));
    const size_t semicolon = rest.find(';');
    const size_t shown = semicolon == std::string_view::npos ? 24 : std::min<size_t>(semicolon + 1, 24);
    Refuse("an entity reference \"" + std::string(rest.substr(0, shown)) + "\" that the saved files never hold", at);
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

// The byte after the declaration, or null (said). Lenient: the first tag, whatever it is, as long as it says "xml".
const char* Parser::ReadDeclaration()
{
    if (m_strict)
        return ReadStrictDeclaration();
    if (const XmlWideText* wide = XmlWideTextOf(m_begin, m_end)) {
        Note(wide->problem, m_begin);
        KX_LOG("core", diag::LogWarning,
               "ParseXml: %.*s:1:1: the file is %s, which the engine does not read: save it as UTF-8",
               int(m_source.size()), m_source.data(), wide->said);
        return nullptr;
    }
    const char* p = FindByte(m_begin, m_end, '>');
    if (p == m_end)
        return Fail("no declaration", m_end), nullptr;
    const std::string_view declaration(m_begin, size_t(p + 1 - m_begin));
    if (declaration.find("xml") == std::string_view::npos)
        return Fail("no xml declaration", m_begin), nullptr;
    const XmlEncodingRead read = ReadXmlEncoding(m_begin, p + 1, m_end, m_source, m_lines);
    m_encoding = read.encoding;
    m_zeros = read.zeros;
    return p + 1;
}

const char* Parser::ReadStrictDeclaration()
{
    const char* at = m_begin;
    if (StartsWith(at, m_end, "\xEF\xBB\xBF", 3))
        at += 3;
    if (!StartsWith(at, m_end, "<?xml", 5) || m_end - at <= 5 || !IsXmlBlank(at[5]))
        return Refuse("no XML declaration", at), nullptr;
    const std::string_view rest(at, size_t(m_end - at));
    const size_t end = rest.find("?>");
    if (end == std::string_view::npos)
        return Refuse("ends early: the declaration is not closed", at), nullptr;
    if (rest.substr(0, end).find('<', 1) != std::string_view::npos)
        return Refuse("the declaration is not closed", at), nullptr;
    return at + end + 2;
}

bool Parser::CheckText(const char* p, const char* end, int depth, bool rootSeen)
{
    if (depth == 0) {
        while (p < end && IsXmlBlank(*p))
            ++p;
        return p == end || Refuse(rootSeen ? "more after its element" : "text outside the element", p);
    }
    if (FindByte(p, end, '&') != end)
        Decode(p, end, false);
    return !Refused();
}

// Strict mode: "</", the name of the innermost open element, blanks and ">". p is left past the tag.
bool Parser::CheckEndTag(const char* lt, const char* name, int depth, const char*& p)
{
    if (name >= m_end)
        return EndedEarly("an end tag not closed", lt);
    if (!IsNameStart(*name))
        return Refuse("an end tag without a name", lt);
    p = name;
    while (p < m_end && IsName(*p))
        ++p;
    const XmlSlice slice{name, size_t(p - name)};
    if (depth == 0 || !Same(slice, m_stack[depth - 1].name))
        return Refuse("</" + std::string(name, slice.size) + "> that closes no open element of its name", lt);
    return Expect(p, '>', "an end tag not closed", lt, "an end tag that is not written as the game writes one");
}

bool Parser::Expect(const char*& p, char c, const char* cut, const char* began, const char* other)
{
    while (p < m_end && IsXmlBlank(*p))
        ++p;
    if (p >= m_end)
        return EndedEarly(cut, began);
    return *p == c || Refuse(other, p);
}

bool Parser::Read()
{
    const char* p = ReadDeclaration();
    if (!p)
        return false;

    int d = 0;
    bool rootSeen = false;
    XmlStackEntry* const stack = m_stack;
    for (;;) {
        const char* lt = FindByte(p, m_end, '<');
        if (m_strict && !CheckText(p, lt, d, rootSeen))
            return false;
        if (lt == m_end) {
            if (d > 0)
                return CountEndedEarly(d);
            return m_strict && !rootSeen ? Refuse("no element", m_end) : true;
        }
        p = lt + 1;
        if (p >= m_end)
            return EndedEarly("a tag not finished", lt);
        const bool comment = StartsWith(p, m_end, "!--", 3);
        if (m_strict && d == 0 && rootSeen && !comment)
            return Refuse("more after its element", lt);
        if (*p != '/') {
            if (d > 0)
                stack[d - 1].text.data = nullptr;
            if (comment) {
                const char* q = p + 3;
                for (;;) {
                    q = FindByte(q, m_end, '-');
                    if (m_end - q < 3)
                        return EndedEarly("a comment not closed", lt);
                    if (q[1] == '-' && q[2] == '>')
                        break;
                    ++q;
                }
                p = q + 3;
                continue;
            }
            if (m_strict && !IsNameStart(*p))
                return Refuse(*p == '!' || *p == '?' ? kMarkup : "a tag without a name", lt);
            while (p < m_end && *p == ' ')
                ++p;
            while (p < m_end && !IsName(*p))
                ++p;
            const char* name = p;
            while (p < m_end && IsName(*p))
                ++p;
            if (p >= m_end)
                return EndedEarly("a tag not finished", lt);
            static_assert(kXmlMaxDepth == 64, "the message names the limit");
            if (d >= kXmlMaxDepth)
                return Fail("elements nested deeper than 64", lt);
            rootSeen = true;
            XmlStackEntry& entry = stack[d];
            entry.name = {name, size_t(p - name)};
            entry.user[0] = entry.user[1] = entry.user[2] = nullptr;
            entry.text = {};
            entry.line = m_lines.PlaceOf(lt).line;
            if (onElementStart)
                onElementStart(m_user, stack, d);
            for (;;) {
                const char* before = p;
                if (m_strict) {
                    while (p < m_end && IsXmlBlank(*p))
                        ++p;
                } else {
                    while (p < m_end && !IsName(*p) && *p != '/' && *p != '>')
                        ++p;
                }
                if (p >= m_end)
                    return EndedEarly("a start tag not closed", lt);
                if (*p == '/' || *p == '>')
                    break;
                if (m_strict && (p == before || !IsNameStart(*p)))
                    return Refuse(kNotWritten, p);
                const char* attrName = p;
                while (p < m_end && IsName(*p))
                    ++p;
                const XmlSlice attr{attrName, size_t(p - attrName)};
                if (m_strict) {
                    if (!Expect(p, '=', "an attribute without a value", attrName, "an attribute without a value"))
                        return false;
                    for (++p; p < m_end && IsXmlBlank(*p);)
                        ++p;
                    if (p < m_end && *p != '"' && *p != '\'')
                        return Refuse("an attribute value without quotes", p);
                } else {
                    while (p < m_end && *p != '"' && *p != '\'')
                        ++p;
                }
                if (p >= m_end)
                    return EndedEarly("an attribute without a value", attrName);
                const char quote = *p++;
                const char* value = p;
                const char* close = FindByte(p, m_end, quote);
                if (close >= m_end)
                    return EndedEarly("an attribute value not closed", attrName);
                p = close + 1;
                // A quote inside a value (or one left out) shifts every value after it: reading stops where the
                // value seems to end, and what was read stands. '?' ends a processing instruction.
                if (p < m_end && !IsXmlBlank(*p) && *p != '/' && *p != '>' && (*p != '?' || m_strict))
                    return Stops("a quote inside an attribute value, or no blank after one", p);
                if (const void* angle = std::memchr(value, '<', size_t(close - value))) {
                    if (m_strict)
                        return Refuse("a \"<\" in an attribute value", static_cast<const char*>(angle));
                    NoteSlip(static_cast<const char*>(angle), "a \"<\" in the value of " +
                                                                  std::string(attr.data, attr.size) +
                                                                  " (XML writes it &lt;): read as written");
                }
                if (onAttribute || m_strict) {
                    XmlSlice v{value, size_t(close - value)};
                    if (NeedsDecoding(value, close))
                        v = Decode(value, close, false);
                    if (Refused())
                        return false;
                    if (onAttribute)
                        onAttribute(m_user, stack, d, attr, v, true);
                }
            }
            if (onStartTagEnd)
                onStartTagEnd(m_user, stack, d);
            if (*p == '/') {
                if (p + 1 >= m_end)
                    return EndedEarly("a start tag not closed", lt);
                // Malformed: reading stops here and what was read stands.
                if (p[1] != '>')
                    return Stops("a start tag not closed (\"/\" without \">\")", p);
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
        const char* endTagEnd = nullptr;
        if (m_strict && !CheckEndTag(lt, p + 1, d, endTagEnd))
            return false;
        if (d == 0)
            return CountFailed("end tag without an open element", lt);
        {
            const char* name = p + 1;
            const char* nameEnd = name;
            while (nameEnd < m_end && IsName(*nameEnd))
                ++nameEnd;
            // An end tag cut by the end of the document has no whole name to compare.
            if (nameEnd < m_end)
                NoteEndTag(lt, {name, size_t(nameEnd - name)}, d);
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
                if (NeedsDecoding(raw.data, lt)) {
                    entry.text = Decode(raw.data, lt, true);
                    onText(m_user, stack, d, true);
                    entry.text = raw;
                } else {
                    onText(m_user, stack, d, true);
                }
            }
        }
        if (onElementEnd)
            onElementEnd(m_user, stack, d);
        const char* endTag = p;
        p = FindByte(endTagEnd ? endTagEnd : p, m_end, '>');
        if (p == m_end)
            return EndedEarly("an end tag not closed", endTag - 1);
        ++p;
    }
}

} // namespace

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
    g_documentsRead.fetch_add(1, std::memory_order_relaxed);
    Parser parser(data, size, user, source, false);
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

std::string WrittenXmlProblem(std::string_view document)
{
    return ParseWrittenXml(document, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::string ParseWrittenXml(std::string_view document, void* user, XmlElementCallback onElementStart,
                            XmlAttributeCallback onAttribute, XmlElementCallback onStartTagEnd,
                            XmlElementCallback onElementEnd, XmlTextCallback onText)
{
    if (document.empty())
        return "no XML declaration at line 1";
    g_documentsRead.fetch_add(1, std::memory_order_relaxed);
    Parser parser(document.data(), document.size(), user, {}, true);
    parser.onElementStart = onElementStart;
    parser.onAttribute = onAttribute;
    parser.onStartTagEnd = onStartTagEnd;
    parser.onElementEnd = onElementEnd;
    parser.onText = onText;
    parser.Run();
    return parser.Refusal();
}

size_t XmlDocumentsRead() { return g_documentsRead.load(std::memory_order_relaxed); }

} // namespace kx::misc
