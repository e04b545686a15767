#include "core/text/TextFormat.h"
#include "core/misc/Color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kx::misc;

std::u16string Format(std::u16string_view format, std::vector<FormatArg> args, size_t capacity = 256)
{
    std::vector<char16_t> buffer(capacity + 1, u'#');
    const size_t n = FormatWide(buffer.data(), capacity, format, std::span<const FormatArg>(args));
    if (capacity == 0) {
        EXPECT_EQ(buffer[0], u'#'); // nothing written
        return {};
    }
    EXPECT_EQ(buffer[n], u'\0');
    return std::u16string(buffer.data(), n);
}

TEST(FormatWideTest, Conversions)
{
    // Text arguments are views: what they view must outlive the table.
    static const std::u16string y = u"y";
    struct Case {
        const char16_t* format;
        std::vector<FormatArg> args;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"%05i", {42}, u"00042"},
        {u"%3s", {u"ab"}, u" ab"},
        {u"%i", {-7}, u"-7"},
        {u"%05d", {-42}, u"-0042"},
        {u"%4d|%-d", {7, 8}, u"   7|-d"},
        {u"%ls and %s", {u"x", y}, u"x and y"},
        {u"%.2s", {u"abcdef"}, u"abcdef"},
        {u"100%%", {}, u"100%"},
        {u"%f", {1.5}, u"1.500000"},
        {u"%.1f|%08.3f", {2.25, -3.14159}, u"2.2|-003.142"},
        {u"%u", {-1}, u"4294967295"},
        // Unknown letters are written as themselves and take no argument.
        {u"%q%i", {5}, u"q5"},
        {u"%x|%04x|%c|%3c", {255, -1, 65, 0x4E2D}, u"ff|ffffffff|A|  \u4E2D"},
        // Missing arguments and mismatched kinds write nothing.
        {u"[%i][%s]", {}, u"[][]"},
        {u"[%s][%i]", {3, u"t"}, u"[][]"},
        // Numbers convert between integer and float conversions.
        {u"%i %.1f", {2.9, 4}, u"2 4.0"},
        // A format that ends inside a conversion ends the output.
        {u"ab%0", {1}, u"ab"},
        {u"ab%5.", {1}, u"ab"},
        {u"\u4E2D%s", {u"\u00E9"}, u"\u4E2D\u00E9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.out)
            << std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format)).c_str();
}

TEST(FormatWideTest, OutputIsCutAtTheCapacity)
{
    EXPECT_EQ(Format(u"abcdef", {}, 4), u"abc");
    EXPECT_EQ(Format(u"%s", {u"abcdef"}, 3), u"ab");
    EXPECT_EQ(Format(u"%08i", {1}, 5), u"0000");
    EXPECT_EQ(Format(u"%f", {1e300}, 10), u"100000000");
    EXPECT_EQ(Format(u"abc", {}, 0), u"");
    // A float conversion gives at most 31 characters.
    EXPECT_EQ(Format(u"%f", {1e300}).size(), 31u);
    // Widths from data cannot ask for unbounded padding.
    EXPECT_EQ(FormatWideString(u"%999999999i", {1}).size(), 1024u);
}

TEST(ValueTextTest, NumbersBooleansVectorsAndColours)
{
    struct FloatCase {
        float value;
        const char* text;
    };
    const FloatCase floats[] = {{2.0f, "2"}, {2.5f, "2.500"}, {-0.25f, "-0.250"}, {0.0f, "0"}, {100.125f, "100.125"}};
    for (const FloatCase& c : floats)
        EXPECT_STREQ(FloatToString(c.value), c.text) << c.text;
    EXPECT_EQ(DecimalsFor(1.0f), 0);
    EXPECT_EQ(DecimalsFor(1.001f), 3);
    EXPECT_STREQ(FloatToString(1.001f), "1.001");

    EXPECT_STREQ(IntToString(-12), "-12");
    EXPECT_STREQ(VectorToString(Vector<float>(1.0f, 0.5f)), "1 0.500");
    EXPECT_STREQ(ColorToString(kx::graphics::Color()), "-1");
    EXPECT_STREQ(ColorToString(kx::graphics::Color(0, 255, 0, 0)), "16711680");
    EXPECT_STREQ(ColorToString(kx::graphics::Color(128, 1, 2, 3)), "-2147417597");

    // The booleans are constants, not the shared buffer.
    const char* t = BoolToString(true);
    IntToString(5);
    EXPECT_STREQ(t, "true");
    EXPECT_EQ(BoolToString(true), t);
    EXPECT_STREQ(BoolToString(false), "false");
    EXPECT_EQ(ParseFlags("anything"), 0);
}

// Identifiers made one after the other differ as texts, and a text is its identifier's bytes and nothing else: read
// back, it gives sixteen bytes, so two texts alike are one identifier. Texts of parts without their leading zeros
// could read alike for different identifiers ("1" "23" and "12" "3").
TEST(ValueTextTest, GuidsMadeOneAfterTheOtherDifferAsTextsThatReadBackAsTheirBytes)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string guid = CreateGuidString();
        EXPECT_TRUE(seen.insert(guid).second) << guid << " made twice";
        std::vector<unsigned> bytes;
        for (size_t at = 0; at + 2 <= guid.size(); at += 2)
            bytes.push_back(unsigned(std::stoul(guid.substr(at, 2), nullptr, 16)));
        ASSERT_EQ(guid.size(), 2 * bytes.size()) << guid;
        ASSERT_EQ(bytes.size(), 16u) << guid;
        EXPECT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
        EXPECT_EQ(bytes[6] >> 4, 4u) << guid << ": the version";
        EXPECT_EQ(bytes[8] >> 6, 2u) << guid << ": the variant";
    }
}

} // namespace
