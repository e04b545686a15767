#include "core/xml/XmlReader.h"

#include "core/xml/XmlLineCounter.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kx::misc;

// Records every notification as one compact line: S(name)@depth, A(name=value), E@depth, T(text|size), X@depth.
struct Recorder {
    std::string events;
    bool utf8 = false;

    static std::string Slice(XmlSlice s) { return std::string(s.data, s.size); }
    static void Start(void* u, XmlStackEntry* st, int d)
    {
        static_cast<Recorder*>(u)->events += "S(" + Slice(st[d].name) + ")@" + std::to_string(d) + " ";
    }
    static void Attr(void* u, XmlStackEntry*, int, XmlSlice n, XmlSlice v, bool utf8)
    {
        auto* r = static_cast<Recorder*>(u);
        r->utf8 = utf8;
        r->events += "A(" + Slice(n) + "=" + Slice(v) + ") ";
    }
    static void TagEnd(void* u, XmlStackEntry*, int d)
    {
        static_cast<Recorder*>(u)->events += "E@" + std::to_string(d) + " ";
    }
    static void End(void* u, XmlStackEntry*, int d)
    {
        static_cast<Recorder*>(u)->events += "X@" + std::to_string(d) + " ";
    }
    static void Text(void* u, XmlStackEntry* st, int d, bool utf8)
    {
        auto* r = static_cast<Recorder*>(u);
        r->utf8 = utf8;
        r->events += "T(" + Slice(st[d].text) + "|" + std::to_string(st[d].text.size) + ") ";
    }

    bool endedEarly = false;
    XmlProblem problem;

    bool Parse(const std::string& doc, std::string_view source = {})
    {
        return ParseXml(doc.data(), doc.size(), this, Start, Attr, TagEnd, End, Text, &endedEarly, &problem, source);
    }
};

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

TEST(XmlReaderTest, NotificationsInDocumentOrder)
{
    struct Case {
        const char* name;
        std::string body;
        std::string events;
    };
    const Case cases[] = {
        {"empty element", "<a/>", "S(a)@0 E@0 X@0 "},
        {"attributes in order, both quotes", "<a x=\"1\" y='2\"'/>", "S(a)@0 A(x=1) A(y=2\") E@0 X@0 "},
        {"leaf text raw", "<a><b>plain</b></a>", "S(a)@0 E@0 S(b)@1 E@1 T(plain|5) X@1 X@0 "},
        {"decoded text carries a zero", "<a>text&lt;b</a>", std::string("S(a)@0 E@0 T(text<b\0|7) X@0 ", 28)},
        {"mixed content has no text", "<a>x<b/>y</a>", "S(a)@0 E@0 S(b)@1 E@1 X@1 X@0 "},
        {"comment removes text", "<a>x<!-- c --></a>", "S(a)@0 E@0 X@0 "},
        {"comments are not reported", "<!-- <z/> --><a/>", "S(a)@0 E@0 X@0 "},
        {"names as XML has them", "<my-list.x:y a-b.c:d=\"1\" @flags=\"2\" \xC3\xA9t\xC3\xA9=\"3\"/>",
         "S(my-list.x:y)@0 A(a-b.c:d=1) A(flags=2) A(\xC3\xA9t\xC3\xA9=3) E@0 X@0 "},
        {"equals sign not checked", "<a k  \"v\"/>", "S(a)@0 A(k=v) E@0 X@0 "},
        {"end tag names not compared", "<a><b></c></d>", "S(a)@0 E@0 S(b)@1 E@1 T(|0) X@1 X@0 "},
        {"nameless end tag closes silently", "<a><b></></a>", "S(a)@0 E@0 S(b)@1 E@1 X@0 "},
        {"question mark passed over", "<?pi?/><a/>", "S(pi)@0 E@0 X@0 S(a)@0 E@0 X@0 "},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_TRUE(r.Parse(kDecl + c.body)) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
    }
}

TEST(XmlReaderTest, EntitiesInValues)
{
    struct Case {
        const char* value;
        std::string decoded;
    };
    const Case cases[] = {
        {"1&amp;2", "1&2"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#x9;", "\t"},
        {"&#x1F;", "\x1F"},
        {"&#x4a;", "J"},
        // Not an entity, or cut by the end of the value: kept as written.
        {"a&b", "a&b"},
        {"&#x", "&#x"},
        {"&#xZZ;", "&#xZZ;"},
    };
    for (const Case& c : cases) {
        Recorder r;
        ASSERT_TRUE(r.Parse(kDecl + "<a v=\"" + c.value + "\"/>")) << c.value;
        EXPECT_EQ(r.events, "S(a)@0 A(v=" + c.decoded + ") E@0 X@0 ") << c.value;
    }
}

TEST(XmlReaderTest, CharacterReferencesReadAsXmlReadsThem)
{
    // Each reference in an attribute value and in a leaf text, in a UTF-8 and in a single-byte document: the
    // character it names as UTF-8, or (none) kept as written, with a log line that names the document, line and
    // column.
    using Read = std::optional<std::string>;
    const Read none;
    const char* const noCharacter = "names no character";
    const char* const notClosed = "is not closed";
    struct Case {
        std::string reference;
        Read read;
        const char* why = nullptr; // the log's reason when kept
        std::string shown = {};    // what the log quotes, when not the whole reference
    };
    const Case cases[] = {
        {"&#65;", "A"},
        {"&#48;", "0"},
        {"&#9;", "\t"},
        {"&#10;", "\n"},
        {"&#233;", "\xC3\xA9"},
        {"&#0065;", "A"},
        {"&#1234;", "\xD3\x92"},
        {"&#x9;", "\t"},
        {"&#x41;", "A"},
        {"&#xe9;", "\xC3\xA9"},
        {"&#X41;", "A"},
        {"&#x263A;", "\xE2\x98\xBA"},
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&#1114111;", "\xF4\x8F\xBF\xBF"},
        // What the writer makes of a byte below 0x20, the zero byte among them: read back as that byte.
        {"&#x00;", std::string(1, '\0')},
        {"&#x0;", std::string(1, '\0')},
        {"&#x1F;", "\x1F"},
        {"&#0;", none, noCharacter},
        {"&#x000;", none, noCharacter},
        {"&#xD800;", none, noCharacter},
        {"&#57343;", none, noCharacter},
        {"&#x110000;", none, noCharacter},
        {"&#1114112;", none, noCharacter},
        {"&#99999999999999999999;", none, noCharacter},
        {"&#65", none, notClosed},
        {"&#65 ;", none, notClosed, "&#65"},
        {"&#x4G;", none, notClosed, "&#x4"},
        {"&#;", none, notClosed, "&#"},
        {"&#x;", none, notClosed, "&#x"},
        {"&#", none, notClosed},
    };
    for (const Case& c : cases) {
        for (const char* encoding : {"utf-8", "windows-1252"}) {
            const std::string decl = "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>";
            const std::string what = c.reference + " in " + encoding;
            kx::test::CLogCapture log;
            Recorder r;
            ASSERT_TRUE(r.Parse(decl + "\n<a v=\"[" + c.reference + "]\">\n  <b>[" + c.reference + "]</b></a>"))
                << what;
            const std::string text = "[" + c.read.value_or(c.reference) + "]";
            EXPECT_EQ(r.events, "S(a)@0 A(v=" + text + ") E@0 S(b)@1 E@1 T(" + text + std::string(1, '\0') + "|" +
                                    std::to_string(text.size() + 1) + ") X@1 X@0 ")
                << what;
            if (c.read) {
                EXPECT_EQ(log.Count("character reference"), 0) << what << "\n" << log.Text();
                continue;
            }
            const std::string line = "the character reference \"" + (c.shown.empty() ? c.reference : c.shown) + "\" " +
                                     c.why + "; kept as written";
            EXPECT_EQ(log.Count("ParseXml: (document):2:8: " + line), 1) << what << "\n" << log.Text();
            EXPECT_EQ(log.Count("ParseXml: (document):3:7: " + line), 1) << what << "\n" << log.Text();
        }
    }
}

TEST(XmlReaderTest, NamedEntitiesAndBadReferencesLeaveTheRestOfTheTextDecoded)
{
    struct Case {
        const char* value;
        std::string decoded;
    };
    const Case cases[] = {
        // Decoded once: an escaped ampersand does not start a reference.
        {"&amp;#65;&amp;lt;", "&#65;&lt;"},
        {"&lt&#65;", "&ltA"},
        {"&nbsp;&#66;", "&nbsp;B"},
        {"&#0;&#65;&#x110000;&#66;&#67", "&#0;A&#x110000;B&#67"},
        {"\xC3\xA9&#233;\xE2\x98\xBA", "\xC3\xA9\xC3\xA9\xE2\x98\xBA"},
    };
    for (const Case& c : cases) {
        Recorder r;
        ASSERT_TRUE(r.Parse(kDecl + "<a v=\"" + c.value + "\"/>")) << c.value;
        EXPECT_EQ(r.events, "S(a)@0 A(v=" + c.decoded + ") E@0 X@0 ") << c.value;
    }

    // A document full of bad references names the first twenty, then says once that there are more.
    kx::test::CLogCapture log;
    std::string many = kDecl + "<a v=\"";
    for (int i = 0; i < 50; ++i)
        many += "&#0;";
    Recorder r;
    ASSERT_TRUE(r.Parse(many + "\"/>"));
    EXPECT_EQ(log.Count("the character reference \"&#0;\" names no character"), 20) << log.Text();
    EXPECT_EQ(log.Count("ParseXml: (document): more slips, not named"), 1) << log.Text();
    // Every source names its own document.
    const std::string doc = kDecl + "\n\n<a v=\"&#xD800;\"/>";
    ParseXml(doc.data(), doc.size(), &r, nullptr, Recorder::Attr, nullptr, nullptr, nullptr, nullptr, nullptr,
             "properties/gui.xml");
    EXPECT_TRUE(log.Contains("ParseXml: properties/gui.xml:3:7: the character reference \"&#xD800;\"")) << log.Text();
}

// Values and texts reach the callbacks as UTF-8: the declaration's single-byte encodings are converted, UTF-8 (the
// default) is read as written, and an encoding the engine does not read is named.
TEST(XmlReaderTest, TheDeclaredEncodingIsReadIntoUtf8)
{
    const std::string latin1 = "cr\xE8me br\xFBl\xE9"
                               "e \x80";
    struct Case {
        std::string declaration;
        std::string value; // as written
        std::string read;
        const char* said; // a line the log must hold, or null for none
    };
    const Case cases[] = {
        {"encoding=\"UTF-8\"", "cr\xC3\xA8me \xE2\x82\xAC", "cr\xC3\xA8me \xE2\x82\xAC", nullptr},
        {"", "cr\xC3\xA8me", "cr\xC3\xA8me", nullptr},
        {"encoding=\"ISO-8859-1\"", latin1,
         "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e \xC2\x80",
         nullptr},
        {"encoding='latin1'", "\xE9&amp;", "\xC3\xA9&", nullptr},
        {"encoding=\"Windows-1252\"", latin1,
         "cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e \xE2\x82\xAC",
         nullptr},
        {"encoding=\"windows-1251\"", "plain", "plain",
         "q.xml: the encoding \"windows-1251\" is not one the engine reads (UTF-8, ISO-8859-1, windows-1252): the "
         "file is read as UTF-8"},
    };
    for (const Case& c : cases) {
        kx::test::CLogCapture log;
        Recorder r;
        const std::string doc =
            "<?xml version=\"1.0\" " + c.declaration + "?>\n<a v=\"" + c.value + "\">" + c.value + "</a>";
        ASSERT_TRUE(r.Parse(doc, "q.xml")) << c.declaration;
        EXPECT_EQ(r.events, "S(a)@0 A(v=" + c.read + ") E@0 T(" + c.read +
                                (c.read == c.value ? "|" + std::to_string(c.read.size())
                                                   : std::string(1, '\0') + "|" + std::to_string(c.read.size() + 1)) +
                                ") X@0 ")
            << c.declaration;
        EXPECT_TRUE(r.utf8) << c.declaration;
        EXPECT_EQ(log.Count("ParseXml: "), c.said ? 1 : 0) << c.declaration << "\n" << log.Text();
        if (c.said)
            EXPECT_TRUE(log.Contains(c.said)) << log.Text();
    }
    // Without a declaration nothing is read: the root start tag is taken for one and must contain "xml".
    for (const std::string doc : {"<root v=\"1\"><a/></root>", "no tag at all", ""}) {
        Recorder r;
        EXPECT_FALSE(r.Parse(doc)) << doc;
        EXPECT_EQ(r.events, "") << doc;
    }
}

// A file saved as Latin-1 under a UTF-8 declaration: a letter's byte never takes the quote or reference after it, the
// bytes are kept as they are, and the file is named once, at the first, with the encoding it looks like.
TEST(XmlReaderTest, BytesThatAreNotUtf8AreNamedOnceAndTakeNothingWithThem)
{
    struct Case {
        const char* name;
        std::string body;
        std::string events;
        std::string said;
    };
    const Case cases[] = {
        {"Latin-1 letters before a reference and a quote",
         "<q>\n <o s1=\"Room.note = &quot;cr\xE8me br\xFBl\xE9&quot;\" id=\"spoon\xE9\"/>\n</q>",
         "S(q)@0 E@0 S(o)@1 A(s1=Room.note = \"cr\xE8me br\xFBl\xE9\") A(id=spoon\xE9) E@1 X@1 X@0 ",
         "q.xml:3:29: the file is not UTF-8 (its bytes look like ISO-8859-1)"},
        {"a windows-1252 quote mark and a lead byte cut short", "<q>\n\n <o id=\"\x93x\x94\" n=\"\xC3\"/>\n</q>",
         "S(q)@0 E@0 S(o)@1 A(id=\x93x\x94) A(n=\xC3) E@1 X@1 X@0 ",
         "q.xml:4:9: the file is not UTF-8 (its bytes look like windows-1252)"},
        {"in a leaf text", "<q>\n <t>cr\xE8me &amp; \xE9</t></q>",
         "S(q)@0 E@0 S(t)@1 E@1 T(cr\xE8me & \xE9" + std::string(1, '\0') + "|10) X@1 X@0 ",
         "q.xml:3:7: the file is not UTF-8 (its bytes look like ISO-8859-1)"},
    };
    for (const Case& c : cases) {
        kx::test::CLogCapture log;
        Recorder r;
        ASSERT_TRUE(r.Parse(kDecl + "\n" + c.body, "q.xml")) << c.name;
        EXPECT_FALSE(r.endedEarly) << c.name << ": " << DescribeXmlProblem(r.problem);
        EXPECT_EQ(r.events, c.events) << c.name;
        EXPECT_EQ(log.Count("ParseXml: "), 1) << c.name << "\n" << log.Text();
        EXPECT_EQ(log.Count("[core][2]: ParseXml: " + c.said), 1) << c.name << "\n" << log.Text();
    }
}

// The same text in a wide encoding, with or without its byte-order mark.
std::string Wide(const std::string& ascii, bool bigEndian, bool mark)
{
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char c : ascii)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

// What a file's bytes say of its encoding that the declaration does not: a byte-order mark decides over the
// declaration, a wide encoding is named with the one way to mend it, and a byte that stands for no character where
// it is (an undefined windows-1252 byte, a zero byte, a stray byte before the declaration) is named once, at the
// first, and read as U+FFFD. read is the notifications, or empty when the document is not read.
TEST(XmlReaderTest, WhatTheBytesSayOfTheEncodingIsNamedOnceAtItsPlace)
{
    const std::string crème = "cr\xC3\xA8me";
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string z(1, '\0');
    const std::string utf16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a v=\"1\"/>";
    struct Case {
        const char* name;
        std::string document;
        std::string read;
        std::string said; // the one line the reader logs, after "ParseXml: q.xml:"
    };
    const Case cases[] = {
        {"a UTF-8 mark over an ISO-8859-1 declaration",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a v=\"" + crème + "\">" + crème + "</a>",
         "S(a)@0 A(v=" + crème + ") E@0 T(" + crème + "|6) X@0 ",
         "1:34: the declaration names ISO-8859-1, but the file begins with UTF-8's byte-order mark, which decides: "
         "read as UTF-8; declare encoding=\"utf-8\""},
        {"a UTF-8 mark over an encoding the engine does not read",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-16'?>\n<a v=\"" + crème + "\"/>",
         "S(a)@0 A(v=" + crème + ") E@0 X@0 ",
         "1:34: the declaration names UTF-16, but the file begins with UTF-8's byte-order mark, which decides: read "
         "as UTF-8; declare encoding=\"utf-8\""},
        {"UTF-16, little-endian, with its mark", Wide(utf16, false, true), "",
         "1:1: the file is UTF-16 (little-endian, with a byte-order mark), which the engine does not read: save it "
         "as UTF-8"},
        {"UTF-16, big-endian, with its mark", Wide(utf16, true, true), "",
         "1:1: the file is UTF-16 (big-endian, with a byte-order mark), which the engine does not read: save it as "
         "UTF-8"},
        {"UTF-16 without a mark", Wide(utf16, false, false), "",
         "1:1: the file is UTF-16 (little-endian, without a byte-order mark), which the engine does not read: save "
         "it as UTF-8"},
        {"the bytes windows-1252 leaves undefined",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a v=\"x\x81y\">\n<b>\x8D\x8F\x90\x9D\x80</b></a>",
         "S(a)@0 A(v=x" + fffd + "y) E@0 S(b)@1 E@1 T(" + fffd + fffd + fffd + fffd + "\xE2\x82\xAC" + z +
             "|16) X@1 X@0 ",
         "2:8: the byte 0x81 stands for no character in windows-1252: read as U+FFFD (the first of 5 such bytes)"},
        {"bytes that are not UTF-8 before the declaration",
         "\xE9\xE8 <?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a v=\"1\"/>", "S(a)@0 A(v=1) E@0 X@0 ",
         "1:1: 3 bytes before the declaration, not UTF-8 among them, are skipped: the declaration begins the file"},
        {"a zero byte in a text and in a value",
         "<?xml version=\"1.0\"?>\n<a v=\"x" + z + "y\">\n<b>a b" + z + "ell</b></a>",
         "S(a)@0 A(v=x" + fffd + "y) E@0 S(b)@1 E@1 T(a b" + fffd + "ell" + z + "|10) X@1 X@0 ",
         "2:8: a zero byte, which XML does not allow: read as U+FFFD (the first of 2)"},
        {"a zero byte in a single-byte file", "<?xml version=\"1.0\" encoding=\"latin1\"?>\n<a>\xE9" + z + "</a>",
         "S(a)@0 E@0 T(\xC3\xA9" + fffd + z + "|6) X@0 ",
         "2:5: a zero byte, which XML does not allow: read as U+FFFD (the first of 1)"},
    };
    for (const Case& c : cases) {
        kx::test::CLogCapture log;
        Recorder r;
        EXPECT_EQ(r.Parse(c.document, "q.xml"), !c.read.empty()) << c.name;
        EXPECT_EQ(r.events, c.read) << c.name;
        EXPECT_EQ(log.Count("[core][2]: ParseXml: q.xml:" + c.said), 1) << c.name << "\n" << log.Text();
        EXPECT_EQ(log.Count("ParseXml: "), 1) << c.name << "\n" << log.Text();
        if (c.read.empty()) {
            EXPECT_EQ(DescribeXmlProblem(r.problem).find("UTF-16"), 0u)
                << c.name << ": " << DescribeXmlProblem(r.problem);
        }
    }
}

TEST(XmlReaderTest, InputCutShortKeepsWhatWasReadAndMalformedInputStops)
{
    const std::string good = kDecl + "<root a=\"1\"><child b='2'>text<!-- c --></child><leaf>t</leaf></root>";
    kx::test::CLogCapture log;
    Recorder whole;
    ASSERT_TRUE(whole.Parse(good));
    EXPECT_FALSE(whole.endedEarly);
    // Every prefix of a good document ends early: never read past it, report what was read and say so.
    for (size_t n = kDecl.size() + 1; n < good.size(); ++n) {
        Recorder r;
        EXPECT_TRUE(r.Parse(good.substr(0, n))) << good.substr(0, n);
        EXPECT_TRUE(r.endedEarly) << good.substr(0, n);
        EXPECT_EQ(whole.events.compare(0, r.events.size(), r.events), 0) << good.substr(0, n);
    }
    struct Case {
        const char* name;
        std::string doc;
        bool result;
        bool endedEarly;
        std::string events;
    };
    const Case cases[] = {
        {"start tag not closed", kDecl + "<a x=\"1\" / ><b/></a>", true, true, "S(a)@0 A(x=1) E@0 "},
        {"comment never ends", kDecl + "<a><!-- x -></a>", true, true, "S(a)@0 E@0 "},
        {"end tag without open element", kDecl + "<a/></a>", false, false, "S(a)@0 E@0 X@0 "},
        {"no declaration", "<a/>", false, false, ""},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_EQ(r.Parse(c.doc), c.result) << c.name;
        EXPECT_EQ(r.endedEarly, c.endedEarly) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
    }
    EXPECT_TRUE(log.Contains("ParseXml: (document): end tag without an open element")) << log.Text();
    // A document cut inside an end tag's name says nothing of that name.
    EXPECT_FALSE(log.Contains("does not match")) << log.Text();
}

// A quote inside a value, or a blank left out after one, shifts every value after it: the document ends early where
// the value seems to end, at that line, not where the shifted quotes run out.
TEST(XmlReaderTest, AValueRunIntoWhatFollowsEndsTheDocumentThere)
{
    struct Case {
        const char* name;
        std::string body;
        std::string events;
        int line;
        int column;
    };
    const Case cases[] = {
        {"a quote left out", "<q>\n <o id=\"teapot hint=\"2\" s1=\"x\"/>\n <o id=\"cup\"/>\n</q>", "S(q)@0 E@0 S(o)@1 ",
         2, 22},
        {"no blank between values", "<q>\n\n <o id=\"a\"hint=\"2\"/></q>", "S(q)@0 E@0 S(o)@1 ", 3, 11},
        {"a value that runs to the end", "<q>\n <o id=\"a/>\n</q>", "S(q)@0 E@0 S(o)@1 ", 2, 5},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_TRUE(r.Parse(kDecl + "\n" + c.body)) << c.name;
        EXPECT_TRUE(r.endedEarly) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
        EXPECT_EQ(r.problem.line, c.line + 1) << c.name;
        EXPECT_EQ(r.problem.column, c.column) << c.name;
    }
    // Blanks of every kind and the tag's end may follow a value.
    Recorder r;
    const std::string document = kDecl + "<a b=\"1\"\tc=\"2\"\r\nd=\"3\"><e f=\"4\"/></a>";
    EXPECT_TRUE(r.Parse(document));
    EXPECT_FALSE(r.endedEarly) << DescribeXmlProblem(r.problem);
}

// What the reader reads past is named once, in the log, at its own line and column with the document's source:
// an end tag that does not match (read as the end of the element it closes), a "<" in a value, an "&" that starts
// no entity (both kept).
TEST(XmlReaderTest, SlipsReadPastAreNamedAtTheirPlace)
{
    struct Case {
        const char* name;
        std::string body;
        std::string events;
        std::vector<std::string> said;
    };
    const std::string mismatch = "the end tag </scen> does not match <scene> of line 3: read as its end";
    const Case cases[] = {
        {"a misspelt end tag",
         "<level>\n  <scene><o/>\n  </scen>\n</level>",
         "S(level)@0 E@0 S(scene)@1 E@1 S(o)@2 E@2 X@2 X@1 X@0 ",
         {"q.xml:4:3: " + mismatch}},
        {"an end tag of the child's name",
         "<s>\n<objects><object/>\n</object></s>",
         "S(s)@0 E@0 S(objects)@1 E@1 S(object)@2 E@2 X@2 X@1 X@0 ",
         {"q.xml:4:1: the end tag </object> does not match <objects> of line 3: read as its end"}},
        {"end tags crossed",
         "<a>\n<b></a></b>",
         "S(a)@0 E@0 S(b)@1 E@1 T(|0) X@1 X@0 ",
         {"q.xml:3:4: the end tag </a> does not match <b> of line 3: read as its end",
          "q.xml:3:8: the end tag </b> does not match <a> of line 2: read as its end"}},
        {"a \"<\" in a value",
         "<a>\n <b s1=\"if x<2 then y()\"/></a>",
         "S(a)@0 E@0 S(b)@1 A(s1=if x<2 then y()) E@1 X@1 X@0 ",
         {"q.xml:3:13: a \"<\" in the value of s1 (XML writes it &lt;): read as written"}},
        {"a bare ampersand",
         "<a>\n <b s1=\"x = a && b\"/></a>",
         "S(a)@0 E@0 S(b)@1 A(s1=x = a && b) E@1 X@1 X@0 ",
         {"q.xml:3:15: \"&& b\": an \"&\" that starts no entity"}},
        {"an entity XML does not know",
         "<a>\n\n<b>&nbsp;&amp;</b></a>",
         "S(a)@0 E@0 S(b)@1 E@1 T(&nbsp;&" + std::string(1, '\0') + "|8) X@1 X@0 ",
         {"q.xml:4:4: \"&nbsp;&amp;\": an \"&\" that starts no entity"}},
    };
    for (const Case& c : cases) {
        kx::test::CLogCapture log;
        Recorder r;
        // The problem's name points into the document: it lives to the checks.
        const std::string document = kDecl + "\n" + c.body;
        EXPECT_TRUE(r.Parse(document, "q.xml")) << c.name;
        EXPECT_FALSE(r.endedEarly) << c.name << ": " << DescribeXmlProblem(r.problem);
        EXPECT_EQ(r.events, c.events) << c.name;
        for (const std::string& line : c.said)
            EXPECT_EQ(log.Count("[core][2]: ParseXml: " + line), 1) << c.name << "\n" << log.Text();
        EXPECT_EQ(log.Count("ParseXml: "), int(c.said.size())) << c.name << "\n" << log.Text();
    }
    // A mismatch that leaves the count of open elements wrong is the document's problem, not said twice.
    kx::test::CLogCapture log;
    Recorder r;
    const std::string document = kDecl + "<a><b></c></b></a>";
    EXPECT_FALSE(r.Parse(document, "q.xml"));
    EXPECT_EQ(DescribeXmlProblem(r.problem), "</c> at line 1, column 45 closes no open element");
    EXPECT_EQ(log.Count("</c>"), 1) << log.Text();
}

// Places asked in any order give what counting from the start gives.
TEST(XmlReaderTest, TheLineCounterCountsOnAndBack)
{
    const std::string doc = "ab\ncd\n\nefg\nh";
    CXmlLineCounter counter(doc.data());
    for (const size_t at : {5, 1, 12, 7, 8, 0, 3, 12, 2, 9}) {
        const size_t newline = at == 0 ? std::string::npos : doc.rfind('\n', at - 1);
        const int column = int(at - (newline == std::string::npos ? 0 : newline + 1)) + 1;
        const XmlPlace place = counter.PlaceOf(doc.data() + at);
        EXPECT_EQ(place.line, XmlLineAt(doc.data(), doc.data() + at)) << at;
        EXPECT_EQ(place.line, 1 + int(std::count(doc.begin(), doc.begin() + long(at), '\n'))) << at;
        EXPECT_EQ(place.column, column) << at;
    }
}

TEST(XmlReaderTest, DepthIsLimitedTo64)
{
    auto nested = [](int depth) {
        std::string doc = kDecl;
        for (int i = 0; i < depth; ++i)
            doc += "<e>";
        for (int i = 0; i < depth; ++i)
            doc += "</e>";
        return doc;
    };
    int deepest = -1;
    auto track = [](void* u, XmlStackEntry*, int d) { *static_cast<int*>(u) = std::max(*static_cast<int*>(u), d); };
    const std::string ok = nested(64);
    EXPECT_TRUE(ParseXml(ok.data(), ok.size(), &deepest, track, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         "deep.xml"));
    EXPECT_EQ(deepest, 63);
    const std::string deep = nested(65);
    EXPECT_FALSE(ParseXml(deep.data(), deep.size(), &deepest, track, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, "deep.xml"));
}

TEST(XmlReaderTest, UserWordsCarryPerElementState)
{
    // The pattern of the loaders: each element reads its parent's state from the entry above.
    struct Ctx {
        std::string path;
    } ctx;
    auto start = [](void* u, XmlStackEntry* st, int d) {
        static std::string names[kXmlMaxDepth];
        names[d] = (d ? names[d - 1] + "/" : "") + std::string(st[d].name.data, st[d].name.size);
        st[d].user[0] = &names[d];
        static_cast<Ctx*>(u)->path += *static_cast<std::string*>(st[d].user[0]) + " ";
    };
    const std::string doc = kDecl + "<a><b><c/></b><d/></a>";
    ASSERT_TRUE(
        ParseXml(doc.data(), doc.size(), &ctx, start, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "a.xml"));
    EXPECT_EQ(ctx.path, "a a/b a/b/c a/d ");
}

} // namespace
