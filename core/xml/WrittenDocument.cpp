/*
 * Walks a document's text with one cursor, m_at, and returns the first problem found as a message
 * with its line, or an empty string. The cursor goes through the declaration, then blanks and
 * comments, then the loop over tags, then blanks and comments again. Failures are recorded through
 * Fail and passed up as false, so the walk stops there. Messages that begin with "ends early" mean
 * that the text stopped before something was closed.
 */
#include "core/xml/WrittenDocument.h"

#include "core/xml/XmlReader.h"

#include <algorithm>
#include <vector>

namespace kx::misc {

namespace {

bool IsNameStart(char c)
{
    // Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded. The
    // cast is needed because plain char may be signed, and the comparison would then never be
    // true.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsDigit(char c, bool hex)
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Keeps a view of the document, not a copy, so the text must outlive the checker. One object
// serves one Run: neither the cursor nor the message is reset.
class Checker {
public:
    explicit Checker(std::string_view document) : m_text(document) {}

    std::string Run()
    {
        constexpr std::string_view Bom = "\xEF\xBB\xBF";
        if (m_text.substr(0, Bom.size()) == Bom)
            m_at = Bom.size();
        if (!Declaration() || !Outside() || !Element() || !Outside())
            return m_problem;
        if (m_at < m_text.size())
            Fail("more after its element", m_at);
        return m_problem;
    }

private:
    // Returns false so that a caller can record the problem and leave in one statement.
    bool Fail(const std::string& what, size_t at)
    {
        m_problem = what + " at line " + std::to_string(XmlLineAt(m_text.data(), m_text.data() + at));
        return false;
    }
    bool EndsEarly(const std::string& what, size_t at) { return Fail("ends early: " + what, at); }
    // The cursor may stand at the end of the text but never beyond it, where substr would throw.
    // Near the end substr gives a shorter piece, which simply does not match.
    bool Starts(std::string_view text) const { return m_text.substr(m_at, text.size()) == text; }
    void SkipBlanks()
    {
        while (m_at < m_text.size() && IsXmlBlank(m_text[m_at]))
            ++m_at;
    }
    // Past the blanks there is more of the tag that began at tag; false (it ends early) when the document ends.
    bool MoreAfterBlanks(const char* what, size_t tag)
    {
        SkipBlanks();
        return m_at < m_text.size() || EndsEarly(what, tag);
    }

    bool Declaration()
    {
        // The blank after the five characters is required, so "<?xml-stylesheet" is not taken for
        // the declaration.
        if (!Starts("<?xml") || m_text.size() <= m_at + 5 || !IsXmlBlank(m_text[m_at + 5]))
            return Fail("no XML declaration", m_at);
        const size_t end = m_text.find("?>", m_at);
        if (end == std::string_view::npos)
            return EndsEarly("the declaration is not closed", m_at);
        // A "<" before the "?>" means that the "?>" belongs to later markup, as in <?xml
        // version="1.0"> <a> <?b?>. The search starts at 1 to step over the declaration's own "<".
        if (m_text.substr(m_at, end - m_at).find('<', 1) != std::string_view::npos)
            return Fail("the declaration is not closed", m_at);
        m_at = end + 2;
        return true;
    }

    // Blanks and comments, the only things a document may hold outside its element and between elements.
    bool Outside()
    {
        for (;;) {
            SkipBlanks();
            if (!Starts("<!--"))
                return true;
            if (!Comment())
                return false;
        }
    }
    bool Comment()
    {
        // The search starts after the four opening characters, so the dashes of "<!-->" cannot
        // also serve as its end.
        const size_t end = m_text.find("-->", m_at + 4);
        if (end == std::string_view::npos)
            return EndsEarly("a comment is not closed", m_at);
        m_at = end + 3;
        return true;
    }

    // "<" already seen at m_at; false unless a name follows at once.
    bool Name(std::string_view& name)
    {
        const size_t start = m_at;
        // On failure the cursor stays put, and Tag relies on that to look at the character there
        // when it chooses its message.
        if (m_at >= m_text.size() || !IsNameStart(m_text[m_at]))
            return false;
        while (m_at < m_text.size() && IsNameChar(m_text[m_at]))
            ++m_at;
        name = m_text.substr(start, m_at - start);
        return true;
    }

    // The five named entities and character references; any other "&" is an entity the writer never makes.
    bool References(size_t from, size_t to)
    {
        static constexpr std::string_view Named[] = {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
        // find gives npos when there is no further "&"; as the largest size_t it is never below
        // to, so the loop ends.
        for (size_t at = m_text.find('&', from); at < to; at = m_text.find('&', at + 1)) {
            // Cut at to, so a reference cannot borrow its semicolon from beyond the value or text
            // being checked.
            const std::string_view rest = m_text.substr(at, to - at);
            bool known = false;
            for (const std::string_view named : Named)
                known = known || rest.substr(0, named.size()) == named;
            if (!known && rest.substr(0, 2) == "&#") {
                const bool hex = rest.size() > 2 && rest[2] == 'x';
                size_t digits = hex ? 3 : 2;
                while (digits < rest.size() && IsDigit(rest[digits], hex))
                    ++digits;
                // At least one digit and then a semicolon: in "&#65;" digits goes from 2 to 4,
                // where the semicolon stands, while "&#;" stays at 2 and is refused.
                known = digits > (hex ? 3u : 2u) && digits < rest.size() && rest[digits] == ';';
            }
            if (!known) {
                const size_t semicolon = rest.find(';');
                // The message quotes up to the semicolon, so "&nbsp;" shows its 6 characters; 24
                // is the limit, since without a semicolon the rest may be very long.
                const size_t shown = semicolon == std::string_view::npos ? 24 : std::min<size_t>(semicolon + 1, 24);
                return Fail("an entity reference \"" + std::string(rest.substr(0, shown)) +
                                "\" that the saved files never hold",
                            at);
            }
        }
        return true;
    }

    // Called with the cursor just after the tag's name. On success it stands on ">" or "/>", left
    // for Tag to consume. tag is the place of the "<", used when the document ends inside the tag.
    bool Attributes(size_t tag)
    {
        for (;;) {
            const size_t before = m_at;
            if (!MoreAfterBlanks("a start tag is not closed", tag))
                return false;
            if (Starts("/>") || m_text[m_at] == '>')
                return true;
            std::string_view name;
            // An unmoved cursor means no blank came before this attribute, so a="1"b="2" is
            // refused; the end of the tag, tested above, needs none.
            if (m_at == before || !Name(name))
                return Fail("a start tag that is not written as the game writes one", m_at);
            if (!MoreAfterBlanks("a start tag is not closed", tag))
                return false;
            if (m_text[m_at] != '=')
                return Fail("an attribute without a value", m_at);
            ++m_at;
            if (!MoreAfterBlanks("a start tag is not closed", tag))
                return false;
            const char quote = m_text[m_at];
            if (quote != '"' && quote != '\'')
                return Fail("an attribute value without quotes", m_at);
            const size_t close = m_text.find(quote, m_at + 1);
            if (close == std::string_view::npos)
                return EndsEarly("an attribute value is not closed", m_at);
            const size_t lt = m_text.find('<', m_at + 1);
            // With no "<" left lt is npos, which is above any close, so the test also holds then.
            if (lt < close)
                return Fail("a \"<\" in an attribute value", lt);
            if (!References(m_at + 1, close))
                return false;
            m_at = close + 1;
        }
    }

    // The document's one element and everything in it, without recursion: a deep document costs no stack.
    bool Element()
    {
        // The open elements, innermost last: each one's name, as a view into the document, and the
        // place of its "<" for messages.
        std::vector<std::pair<std::string_view, size_t>> open;
        // The test comes last because the stack is empty before the root's tag is read. A root
        // written as "<a/>" is never pushed, so one pass ends the loop.
        do {
            if (m_at >= m_text.size())
                return open.empty()
                           ? Fail("no element", m_at)
                           : EndsEarly("<" + std::string(open.back().first) + "> is not closed", open.back().second);
            const size_t lt = m_text.find('<', m_at);
            if (lt == std::string_view::npos) {
                m_at = m_text.size();
                continue;
            }
            if (open.empty() && lt != m_at)
                return Fail("text outside the element", m_at);
            if (!References(m_at, lt))
                return false;
            m_at = lt;
            if (!Tag(open))
                return false;
        } while (!open.empty());
        return true;
    }

    // Handles one comment, end tag or start tag at the cursor's "<" and leaves the cursor after
    // it. Only a start tag closed with ">" adds to open, and only an end tag takes from it.
    bool Tag(std::vector<std::pair<std::string_view, size_t>>& open)
    {
        const size_t lt = m_at++;
        if (Starts("!--")) {
            // Comment counts its opening characters from the "<", so the cursor goes back to it.
            m_at = lt;
            return Comment();
        }
        std::string_view name;
        if (Starts("/")) {
            ++m_at;
            if (!Name(name))
                return m_at >= m_text.size() ? EndsEarly("an end tag is not closed", lt)
                                             : Fail("an end tag without a name", lt);
            // Only the innermost element can be closed, so "<a><b></a>" fails at "</a>".
            if (open.empty() || open.back().first != name)
                return Fail("</" + std::string(name) + "> that closes no open element of its name", lt);
            if (!MoreAfterBlanks("an end tag is not closed", lt))
                return false;
            if (m_text[m_at] != '>')
                return Fail("an end tag that is not written as the game writes one", m_at);
            ++m_at;
            open.pop_back();
            return true;
        }
        if (m_at >= m_text.size())
            return EndsEarly("a tag is not finished", lt);
        if (!Name(name))
            return Fail(Starts("!") || Starts("?")
                            ? "markup that the saved files never hold (a document type, an entity "
                              "declaration, a CDATA section or a processing instruction)"
                            : "a tag without a name",
                        lt);
        // Tested before the tag is known to close itself, so at the limit even "<x/>" is refused.
        if (open.size() >= size_t(kXmlMaxDepth))
            return Fail("elements nested deeper than " + std::to_string(kXmlMaxDepth), lt);
        if (!Attributes(lt))
            return false;
        if (Starts("/>")) {
            m_at += 2;
            return true;
        }
        // Attributes succeeds only on "/>" or ">", so this steps over a ">".
        ++m_at;
        open.emplace_back(name, lt);
        return true;
    }

    std::string_view m_text;
    size_t m_at = 0;
    std::string m_problem;
};

} // namespace

std::string WrittenDocumentProblem(std::string_view document) { return Checker(document).Run(); }

} // namespace kx::misc
