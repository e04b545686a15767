#include "core/text/TextConversion.h"

#include <gtest/gtest.h>

namespace {

using namespace kx::misc;

TEST(TextConversionTest, RoundTripsAndFailures)
{
    // U+00E9, U+4E2D and U+1F600 (a surrogate pair in UTF-16).
    const std::string utf8 = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    const std::u16string wide = u"a\u00E9\u4E2D\U0001F600";
    EXPECT_EQ(Utf8ToWide(utf8), wide);
    EXPECT_EQ(WideToUtf8(wide), utf8);
    EXPECT_EQ(ToWide(utf8), wide);
    EXPECT_EQ(ToAnsi(wide), utf8);
    EXPECT_EQ(Utf8ToAnsi(utf8), utf8);

    EXPECT_EQ(ToWide(""), u"");
    // The source ends at its first zero, as a zero-terminated string would.
    EXPECT_EQ(ToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(ToWide(std::string("a\xC3\xA9\0\xC3\xA9", 6)), u"a\u00E9");

    struct Bad {
        std::string in;
        std::u16string out;
    };
    const Bad bad[] = {
        {"\xFF", u"\uFFFD"},           // invalid lead byte
        {"x\xC3", u"x\uFFFD"},         // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong form
        {"\xED\xA0\x80", u"\uFFFD"},   // encoded surrogate
    };
    for (const Bad& b : bad)
        EXPECT_EQ(Utf8ToWide(b.in), b.out) << b.in;
    // A lone surrogate has no narrow form: the default character stands in.
    EXPECT_EQ(ToAnsi(u"a\xD800"
                     u"b"),
              "a?b");
    EXPECT_EQ(WideToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

TEST(TextConversionTest, ResultsAreCappedAt65534Units)
{
    EXPECT_EQ(ToWide(std::string(65534, 'x')).size(), 65534u);
    EXPECT_TRUE(ToWide(std::string(65535, 'x')).empty());
    // What follows the longest result decides: its end, or one more character.
    EXPECT_EQ(ToWide(std::string(65534, 'x') + std::string("\0y", 2)).size(), 65534u);
    EXPECT_TRUE(ToWide(std::string(65534, 'x') + "\xC3\xA9").empty());
    EXPECT_EQ(WideToUtf8(std::u16string(65534, u'x')).size(), 65534u);
    EXPECT_TRUE(WideToUtf8(std::u16string(65535, u'x')).empty());
    // The cap counts result bytes: 30,000 three-byte characters do not fit.
    EXPECT_TRUE(WideToUtf8(std::u16string(30000, u'\u4E2D')).empty());
    EXPECT_EQ(WideToUtf8Uncapped(std::u16string(70000, u'x')).size(), 70000u);
    EXPECT_EQ(Utf8ToWideUncapped(std::string(70000, 'x')).size(), 70000u);
}

TEST(TextConversionTest, TempBuffersRotateAndCutAtCharacterBoundaries)
{
    const char* first = ToAnsiTemp(u"first");
    for (int i = 0; i < 7; ++i)
        ToAnsiTemp(u"other");
    EXPECT_STREQ(first, "first");
    ToAnsiTemp(u"eighth");
    EXPECT_STREQ(first, "eighth");

    // 300 two-byte characters: 511 bytes would split one, so 255 whole characters remain.
    const std::string cut = ToAnsiTemp(std::u16string(300, u'\u00E9'));
    EXPECT_EQ(cut.size(), 510u);
    const std::u16string wide = ToWideTemp(std::string(600, 'a'));
    EXPECT_EQ(wide.size(), 511u);

    // Whether a text was cut is told; one over the longest converted text is cut as well, not given as empty.
    struct Case {
        std::string narrow;
        size_t wideUnits;
        bool cut;
    };
    const Case cases[] = {
        {std::string(511, 'a'), 511, false},
        {std::string(512, 'a'), 511, true},
        {std::string(70000, 'a'), 511, true},
        {std::string(3 * 600, '\0'), 0, false},                         // the text ends at its first zero
        {std::string(510, 'a') + "\xF0\x9F\x98\x80", 510, true},        // a pair of surrogates is not split
        {std::string(300, 'a') + std::string(1000, '\xE9'), 511, true}, // bad bytes count one unit each
    };
    for (const Case& c : cases) {
        bool wasCut = !c.cut;
        EXPECT_EQ(std::u16string(ToWideTemp(c.narrow, &wasCut)).size(), c.wideUnits) << c.narrow.size();
        EXPECT_EQ(wasCut, c.cut) << c.narrow.size();
        // Back: the bytes of UTF-8 are what is cut, at a character's start.
        const std::string whole = WideToUtf8Uncapped(Utf8ToWideUncapped(c.narrow));
        wasCut = whole.size() <= 511;
        const std::string narrow = ToAnsiTemp(Utf8ToWideUncapped(c.narrow), &wasCut);
        EXPECT_EQ(whole.substr(0, narrow.size()), narrow) << c.narrow.size();
        EXPECT_EQ(narrow.size() == whole.size(), !wasCut) << c.narrow.size();
        EXPECT_EQ(wasCut, whole.size() > 511) << c.narrow.size();
        EXPECT_GE(narrow.size(), std::min<size_t>(whole.size(), 508)) << c.narrow.size();
    }
}

TEST(TextConversionTest, EscapeXml)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a<b&\"c'", "a&lt;b&amp;&quot;c&apos;"},
        {"x>y", "x&gt;y"},
        {"\t\n\r", "&#x09;&#x0A;&#x0D;"},
        {std::string("\x1F\x7F", 2), "&#x1F;\x7F"},
        {"\xC3\xA9\xE4\xB8\xAD", "\xC3\xA9\xE4\xB8\xAD"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeXml(c.in), c.out) << c.in;
    EXPECT_EQ(EscapeXmlW(u"\u00E9<"), "\xC3\xA9&lt;");
    EXPECT_EQ(EscapeXmlA("\xC3\xA9&"), "\xC3\xA9&amp;");
}

} // namespace
