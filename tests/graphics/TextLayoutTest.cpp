// Text layout: wrapping, alignment, justification, vertical placement, character boxes, hit tests and sizes,
// measured with the test font (no drawing).

#include "TextFixtures.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "graphics/text/TextRender.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kx::graphics::CTextRender;
using kx::misc::Rect;
using kx::misc::Vector;

class TextLayoutTest : public ::testing::Test {
protected:
    // The box of one character laid out in a box at (5, 7) of the given size.
    Rect<int> Box(std::u16string_view text, int index, uint32_t flags, int width = 100, int height = 100)
    {
        Rect<int> out(-1, -1, -1, -1);
        EXPECT_TRUE(layout.GetCharRect(font.font, text, Rect<int>(5, 7, width, height), flags, 0, index, out))
            << "index " << index;
        return Rect<int>(out.X - 5, out.Y - 7, out.Width, out.Height);
    }

    kx::test::CompiledFont font = kx::test::CompileFont(kx::test::TestFontXml());
    CTextRender layout;
};

TEST_F(TextLayoutTest, WordWrapBreaksAtTheWidthAndBackToWhiteSpace)
{
    // "ab ab": a at 0, b at 11, space at 22, a at 28, b at 39; the line is 50 wide.
    struct Case {
        int width;
        int index;
        Vector<int> at;
    };
    const Case cases[] = {
        {51, 3, {28, 0}},                   // fits
        {50, 3, {0, 24}},                   // exactly the width wraps, back to the space, which ends the first line
        {50, 2, {22, 0}},                   // the breaking space stays on the first line
        {15, 1, {11, 0}},                   // a word wider than the box keeps the unit that reached the width
        {15, 3, {6, 24}},                   // the second line starts with the space and breaks after the next unit
        {15, 4, {0, 48}}, {-5, 4, {39, 0}}, // a negative width never wraps
    };
    for (const Case& c : cases) {
        const Rect<int> box = Box(u"ab ab", c.index, CTextRender::FlagWordWrap, c.width);
        EXPECT_EQ(Vector<int>(box.X, box.Y), c.at) << "width " << c.width << " index " << c.index;
    }
    // Without the wrap flag nothing breaks.
    EXPECT_EQ(Box(u"ab ab", 4, 0, 15).X, 39);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheLineAndTheBlock)
{
    struct Case {
        uint32_t flags;
        Vector<int> first;
    };
    // "ab" is 22 wide and one line is 24 high in a 100 x 100 box.
    const Case cases[] = {
        {0, {0, 0}},
        {CTextRender::FlagLeft | CTextRender::FlagTop, {0, 0}},
        {CTextRender::FlagCenter, {39, 0}},
        {CTextRender::FlagRight, {78, 0}},
        {CTextRender::FlagMiddle, {0, 38}},
        {CTextRender::FlagBottom, {0, 76}},
        {CTextRender::FlagCenter | CTextRender::FlagMiddle, {39, 38}},
    };
    for (const Case& c : cases) {
        const Rect<int> box = Box(u"ab", 0, c.flags);
        EXPECT_EQ(Vector<int>(box.X, box.Y), c.first) << std::hex << c.flags;
    }
    // A line wider than the box starts at its left edge whatever the alignment.
    EXPECT_EQ(Box(u"WWWWWW", 0, CTextRender::FlagRight, 50).X, 0);
    // A trailing line feed counts one more line for the vertical placement than it draws.
    EXPECT_EQ(Box(u"ab\n", 0, CTextRender::FlagMiddle).Y, 26);
    EXPECT_EQ(Box(u"ab\nab", 3, CTextRender::FlagMiddle).Y, 26 + 24);
    // A block taller than the box starts at its top.
    EXPECT_EQ(Box(u"a\na\na\na\na", 0, CTextRender::FlagBottom).Y, 0);
}

TEST_F(TextLayoutTest, JustificationStretchesLinesOfThreeWordsOrMore)
{
    const uint32_t justify = CTextRender::FlagJustify;
    // "a b a" is 45 wide: 55 spare pixels over two gaps, 27 after each space.
    EXPECT_EQ(Box(u"a b a", 2, justify).X, 44);
    EXPECT_EQ(Box(u"a b a", 4, justify).X, 88);
    EXPECT_EQ(Box(u"a b a", 4, 0).X, 34);
    // Two words are not stretched.
    EXPECT_EQ(Box(u"a b", 2, justify).X, 17);
    // A line wider than the box (no wrapping) gets nothing.
    EXPECT_EQ(Box(u"a b a", 4, justify, 30).X, 34);
    // Each wrapped line is justified on its own: "a b a " then "a".
    EXPECT_EQ(Box(u"a b a a", 4, justify | CTextRender::FlagWordWrap, 48).X, 11 + 6 + 1 + 11 + 6 + 1);
    EXPECT_EQ(Box(u"a b a a", 6, justify | CTextRender::FlagWordWrap, 48), Rect<int>(0, 24, 10, 20));
}

TEST_F(TextLayoutTest, CharacterBoxesFollowKerningAndLineFeeds)
{
    // Kerning moves the pen before the glyph; the box is the advance wide and PixHeight high.
    EXPECT_EQ(Box(u"AV", 1, 0), Rect<int>(9, 0, 10, 20));
    EXPECT_EQ(Box(u"To", 1, 0), Rect<int>(9, 0, 8, 20));
    // A line feed's box is the pen at the end of its line.
    EXPECT_EQ(Box(u"ab\nab", 2, 0), Rect<int>(22, 0, 0, 20));
    EXPECT_EQ(Box(u"ab\nab", 4, 0), Rect<int>(11, 24, 10, 20));

    Rect<int> out(1, 2, 3, 4);
    EXPECT_FALSE(layout.GetCharRect(font.font, u"ab", Rect<int>(0, 0, 100, 100), 0, 0, 2, out));
    EXPECT_FALSE(layout.GetCharRect(font.font, u"ab", Rect<int>(0, 0, 100, 100), 0, 0, -1, out));
    ASSERT_TRUE(layout.GetCharRect(font.font, u"", Rect<int>(8, 9, 100, 100), 0, 0, 0, out));
    EXPECT_EQ(out, Rect<int>(8, 9, 0, 0));
    // An explicit length lays out only that many units.
    EXPECT_FALSE(layout.GetCharRect(font.font, u"abab", Rect<int>(0, 0, 100, 100), 0, 2, 2, out));
    // A length beyond the text is cut to the text.
    EXPECT_FALSE(layout.GetCharRect(font.font, std::u16string_view(u"ab"), Rect<int>(0, 0, 100, 100), 0, 50, 2, out));
}

TEST_F(TextLayoutTest, HitTestFindsTheCharacterAtOrNearestToAPoint)
{
    struct Case {
        Vector<int> point;
        bool exact;
        int index;
        bool left, upper;
    };
    // "ab\nab": line 0 band y 0..20, line 1 band 24..44; a spans x 0..10, b 11..21.
    const Case cases[] = {
        {{3, 5}, true, 0, true, true},
        {{8, 15}, true, 0, false, false},
        {{16, 30}, true, 4, false, true},
        {{10, 5}, true, 0, false, true},   // both edges belong to the character: the first one wins
        {{5, 22}, true, -1, false, false}, // between the bands
        {{5, 22}, false, -1, false, false},
        {{200, 30}, false, 4, false, true}, // right of the last character of the
                                            // last line
        {{200, 30}, true, -1, false, false},
        {{-40, 5}, false, 0, true, true},
    };
    for (const Case& c : cases) {
        int index = 99;
        bool left = false, upper = false;
        ASSERT_TRUE(layout.HitTest(font.font, u"ab\nab", Rect<int>(5, 7, 100, 100), 0, 0, c.point, c.exact, index, left,
                                   upper));
        EXPECT_EQ(index, c.index) << c.point.X << "," << c.point.Y << " exact " << c.exact;
        if (c.index >= 0) {
            EXPECT_EQ(left, c.left) << c.point.X << "," << c.point.Y;
            EXPECT_EQ(upper, c.upper) << c.point.X << "," << c.point.Y;
        }
    }
}

TEST_F(TextLayoutTest, TextSizeIgnoresAlignmentAndWrapping)
{
    const uint32_t flags[] = {0, CTextRender::FlagWordWrap, CTextRender::FlagCenter | CTextRender::FlagBottom,
                              CTextRender::FlagJustify};
    for (uint32_t f : flags) {
        Vector<int> size(-1, -1);
        ASSERT_TRUE(layout.GetTextSize(font.font, u"ab\nabab", Rect<int>(0, 0, 30, 10), f, 0, size));
        EXPECT_EQ(size, Vector<int>(44, 44)) << std::hex << f;
    }
    Vector<int> size(-1, -1);
    ASSERT_TRUE(layout.GetTextSize(font.font, u"\n", Rect<int>(0, 0, 30, 10), 0, 0, size));
    EXPECT_EQ(size, Vector<int>(0, 20)); // a lone line feed is one line
    ASSERT_TRUE(layout.GetTextSize(font.font, u"", Rect<int>(0, 0, 30, 10), 0, 0, size));
    EXPECT_EQ(size, Vector<int>(0, 0));
    // The box of GetTextSize follows the measuring, not the font's string width only: both agree on one line.
    ASSERT_TRUE(layout.GetTextSize(font.font, u"AVTo", Rect<int>(0, 0, 30, 10), 0, 0, size));
    EXPECT_EQ(uint32_t(size.X), font.font.GetStringWidth(u"AVTo"));
}

TEST_F(TextLayoutTest, ContradictingFlagsAndNullTextsAreRefused)
{
    struct Case {
        uint32_t flags;
        const char* message;
    };
    const Case cases[] = {
        {CTextRender::FlagCenter | CTextRender::FlagRight, "Invalid horizontal text alignment"},
        {CTextRender::FlagLeft | CTextRender::FlagJustify, "Invalid horizontal text alignment"},
        {CTextRender::FlagTop | CTextRender::FlagBottom, "Invalid vertical text alignment"},
        {CTextRender::FlagNoWrap | CTextRender::FlagWordWrap, "Invalid text wrapping flags"},
        {CTextRender::FlagNoWrapToo | CTextRender::FlagWordWrap, "Invalid text wrapping flags"},
    };
    for (const Case& c : cases) {
        kx::test::CLogCapture log;
        Rect<int> out(1, 2, 3, 4);
        int index = 7;
        bool left = false, upper = false;
        EXPECT_FALSE(layout.GetCharRect(font.font, u"ab", Rect<int>(0, 0, 100, 100), c.flags, 0, 0, out));
        EXPECT_FALSE(
            layout.HitTest(font.font, u"ab", Rect<int>(0, 0, 100, 100), c.flags, 0, {1, 1}, true, index, left, upper));
        EXPECT_EQ(out, Rect<int>(1, 2, 3, 4));
        EXPECT_EQ(index, 7);
        EXPECT_EQ(log.Count(c.message), 2) << c.message;
    }
    // Measuring clears the alignment, so contradicting alignment bits pass; wrapping ones still fail.
    Vector<int> size;
    EXPECT_TRUE(layout.GetTextSize(font.font, u"ab", Rect<int>(0, 0, 1, 1),
                                   CTextRender::FlagCenter | CTextRender::FlagRight, 0, size));
    EXPECT_FALSE(layout.GetTextSize(font.font, u"ab", Rect<int>(0, 0, 1, 1),
                                    CTextRender::FlagNoWrap | CTextRender::FlagWordWrap, 0, size));

    kx::test::CLogCapture log;
    uint32_t flags = 0, length = 0;
    EXPECT_FALSE(CTextRender::CheckTextParams(nullptr, flags, length));
    EXPECT_EQ(log.Count("CTextRender::RenderText - invalid string pointer"), 1);
    flags = CTextRender::FlagMeasure | CTextRender::FlagWordWrap | CTextRender::FlagRight;
    ASSERT_TRUE(CTextRender::CheckTextParams(u"abc", flags, length));
    EXPECT_EQ(flags, uint32_t(CTextRender::FlagMeasure | CTextRender::FlagNoWrap | CTextRender::FlagLeft |
                              CTextRender::FlagTop));
    EXPECT_EQ(length, 3u);
}

} // namespace

namespace {

// A letter the font lacks, first met while new reports come faster than the log takes them, is said once the log
// has room again (once for the font and letter), not passed over for good.
TEST_F(TextLayoutTest, AMissingLetterFirstMetInABurstOfReportsIsSaidLater)
{
    uint32_t now = 1000;
    kx::diag::CLogger::Instance().SetTickSource([&now] { return now; });
    struct Restore {
        ~Restore() { kx::diag::CLogger::Instance().SetTickSource(nullptr); }
    } restore;
    font.font.name = "burst test font";
    kx::test::CLogCapture log;
    const std::string fill(1000, 'x');
    while (kx::diag::HasRoomForNewReport(fill)) {}
    while (kx::diag::HasRoomForNewReport("x")) {}
    const auto draw = [&] {
        Rect<int> out;
        EXPECT_TRUE(layout.GetCharRect(font.font, u"\u00ebA", Rect<int>(0, 0, 100, 100), 0, 0, 1, out));
    };
    draw();
    const std::string said = "[font][2]: font \"burst test font\" has no glyph for \"\u00eb\" (U+00EB)";
    EXPECT_EQ(log.Count(said), 0) << log.Text();
    now += 120'000; // the log's share for new reports is full again
    draw();
    draw();
    EXPECT_EQ(log.Count(said), 1) << log.Text();
}

} // namespace
