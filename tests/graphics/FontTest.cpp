// Font images: what a description file compiles into, byte for byte, the look-ups the layout uses, and the
// font manager's loading from description files, dumps and shared images.

#include "TextFixtures.h"
#include "tests/support/TextureFixtures.h"

#include "core/diag/MessageBox.h"
#include "core/settings/ResourceDeclarations.h"
#include "graphics/text/FontCompiler.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>

namespace {

using kx::core::CFontManager;
using kx::graphics::CFont;
using kx::graphics::FontGlyph;
using kx::graphics::FontImageHeader;
using kx::test::Bytes;

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutFloat(Bytes& b, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, v);
}
void PutGlyph(Bytes& b, uint16_t code, uint16_t advance, int16_t x, int16_t y, int16_t w, int16_t h, float sw, float sh,
              uint32_t kernCount, uint32_t kernOffset)
{
    Put16(b, code);
    Put16(b, advance);
    for (int16_t v : {x, y, w, h})
        Put16(b, uint16_t(v));
    const bool none = w == 0 && h == 0 && x == 0 && y == 0;
    PutFloat(b, none ? 0 : x / sw);
    PutFloat(b, none ? 0 : y / sh);
    PutFloat(b, none ? 0 : (x + w) / sw);
    PutFloat(b, none ? 0 : (y + h) / sh);
    Put32(b, kernCount);
    Put32(b, kernOffset);
}

Bytes ImageBytes(const std::vector<uint32_t>& words)
{
    const auto* p = reinterpret_cast<const uint8_t*>(words.data());
    return Bytes(p, p + kx::graphics::fontimage::Header(p).size);
}

TEST(FontImage, DescriptionCompilesIntoTheImageLayout)
{
    const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><font><Font Padding=\"1 2 3 4\" "
                            "PixHeight=\"30\" Baseline=\"6\" Space=\"7\" SymbolGap=\"2\" LineGap=\"3\""
                            " KernPairs=\"AV x AV Aq\" KernData=\"-2 9 -3\"/>"
                            "<Char Code=\"V\" Width=\"12.9\" Rect=\"10 20 30 40\"/>"
                            "<Char Code=\"A\" Width=\"10\"/></font>";
    const auto words = kx::graphics::CFontCompiler(64, 64).Compile(xml.data(), xml.size());

    // Header: PixHeight 30 less the top and bottom padding, baseline = 24 - 6; paddings stored left, right,
    // top, bottom. K = 3 counts both "AV" items and "Aq" (q has no glyph), not the one-letter item.
    Bytes want;
    Put32(want, 0x01544E46);
    Put32(want, 48 + 4 * 36 + 3 * 4);
    for (int32_t v : {24, 7, 3, 2, 18, 1, 3, 2, 4})
        Put32(want, uint32_t(v));
    Put32(want, 4);
    const uint32_t kern = 48 + 4 * 36;
    PutGlyph(want, 10, 0, 0, 0, 0, 0, 64, 64, 0, kern);
    PutGlyph(want, 32, 7, 0, 0, 0, 0, 64, 64, 0, kern);
    // "A" keeps the rectangle of the "Char" before it; the rectangle is 20 wide and 21 high.
    PutGlyph(want, 'A', 10, 10, 20, 20, 21, 64, 64, 0, kern);
    PutGlyph(want, 'V', 12, 10, 20, 20, 21, 64, 64, 1, kern);
    Put16(want, 'A'); // the later "AV" amount replaced the earlier one
    Put16(want, uint16_t(int16_t(-3)));
    want.resize(want.size() + 8, 0); // the two counted entries that no glyph carries
    EXPECT_EQ(ImageBytes(words), want);
    EXPECT_TRUE(kx::graphics::fontimage::Validate(reinterpret_cast<const uint8_t*>(words.data()), want.size()));
}

// A glyph reaching past the picture would draw from its far side, and a pen move below 0 (kept in 16 bits) throws
// the rest of the text out of its label: the glyph is cut to the picture and moves the pen by its own width, and
// each is named at its line. A later glyph without those attributes takes them as written.
TEST(FontImage, AGlyphPastThePictureIsCutAndANegativeWidthTakesItsOwn)
{
    kx::test::CLogCapture log;
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font>\n"
        "<Char Code=\"W\" Width=\"-5\" Rect=\"60 0 80 10\"/>\n<Char Code=\"X\" Width=\"3\"/>\n</font>";
    const auto words = kx::graphics::CFontCompiler(64, 64).Compile(xml.data(), xml.size(), "fonts/f.xml");
    const Bytes image = ImageBytes(words);
    const uint32_t kern = 48 + 4 * 36;
    Bytes w, x;
    PutGlyph(w, 'W', 4, 60, 0, 4, 11, 64, 64, 0, kern);
    PutGlyph(x, 'X', 3, 60, 0, 20, 11, 64, 64, 0, kern);
    EXPECT_EQ(Bytes(image.begin() + 48 + 2 * 36, image.begin() + 48 + 3 * 36), w);
    EXPECT_EQ(Bytes(image.begin() + 48 + 3 * 36, image.begin() + 48 + 4 * 36), x);
    EXPECT_EQ(log.Count("[font][2]: fonts/f.xml, line 3: <Char Code=\"W\">: Rect=\"60 0 80 10\" reaches past its "
                        "picture (64x64): it is cut to it"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("[font][2]: fonts/f.xml, line 3: <Char Code=\"W\">: Width=\"-5\" is below 0: 4, the width of "
                        "its Rect, is taken instead"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("<Char Code=\"X\">"), 0) << log.Text();
}
TEST(FontImage, FontAttributesApplyInDocumentOrder)
{
    struct Case {
        const char* font;
        int32_t pixHeight, baseline, paddingTop, spaceWidth;
    };
    const Case cases[] = {
        {"Padding=\"0 5 0 5\" PixHeight=\"30\" Baseline=\"6\"", 20, 14, 5, 5},
        {"PixHeight=\"30\" Padding=\"0 5 0 5\"", 30, 0, 5, 8},           // padding after PixHeight reduces nothing
        {"Baseline=\"6\" PixHeight=\"30\"", 30, -6, 0, 8},               // baseline from a pixel height of 0
        {"padd=\"1 0x10\" SPACE=\"  -4x\" pi=\"9\"", 9 - 16, 0, 16, -4}, // prefixes, any case, %i numbers
        {"Padding=\"3\" Space=\"99999999999\"", 0, 0, 0, 2147483647},    // a short padding list keeps the rest
    };
    for (const Case& c : cases) {
        const std::string xml = std::string("<?xml version=\"1.0\"?><f><Font ") + c.font + "/></f>";
        const auto font = kx::test::CompileFont(xml);
        EXPECT_EQ(font.font.PixHeight, c.pixHeight) << c.font;
        EXPECT_EQ(font.font.Baseline, c.baseline) << c.font;
        EXPECT_EQ(font.font.PaddingTop, c.paddingTop) << c.font;
        EXPECT_EQ(font.font.SpaceWidth, c.spaceWidth) << c.font;
    }
}

// A font that gives no Space would run its words together: a <Char> for the space gives the width, and without one
// a quarter of the font's height is taken and said at the <Font>'s line. A Space given wins over the glyph.
TEST(FontImage, ASpaceWidthIsTakenFromTheFontWhenNoneIsGiven)
{
    struct Case {
        const char* font;
        const char* space;
        int32_t width;
        bool said;
    };
    const Case cases[] = {
        {"PixHeight=\"20\"", "", 5, true},
        {"PixHeight=\"20\"", "<Char Code=\" \" Width=\"6\"/>", 6, false},
        {"PixHeight=\"20\" Space=\"3\"", "<Char Code=\" \" Width=\"6\"/>", 3, false},
        {"PixHeight=\"20\" Space=\"0\"", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + c.space);
        kx::test::CLogCapture log;
        const std::string xml = std::string("<?xml version=\"1.0\"?>\n<f>\n<Font ") + c.font + "/>\n" + c.space +
                                "<Char Code=\"a\" Width=\"9\"/>\n</f>";
        const auto compiled = kx::test::CompileFont(xml);
        EXPECT_EQ(compiled.font.SpaceWidth, c.width);
        EXPECT_EQ(compiled.font.GetStringWidth(u"a a"), uint32_t(18 + c.width));
        const std::string line =
            "[font][2]: a font description, line 3: <Font>: no Space attribute and no <Char> for the "
            "space: a space is 5 pixels wide, a quarter of the font's height (Space=\"5\" says "
            "so; with none the words would run together)";
        EXPECT_EQ(log.Count(line), c.said ? 1 : 0) << log.Text();
        EXPECT_EQ(log.Count("<Font>"), c.said ? 1 : 0) << log.Text();
    }
}

TEST(FontImage, GlyphLookupsAndStringWidths)
{
    const auto compiled = kx::test::CompileFont(kx::test::TestFontXml());
    const CFont& font = compiled.font;
    ASSERT_NE(font.FindGlyph(u'A'), nullptr);
    EXPECT_EQ(font.FindGlyph(u'A')->advance, 10);
    EXPECT_EQ(font.FindGlyph(u'c'), nullptr);
    EXPECT_EQ(font.FindGlyph(u'\0'), nullptr);
    const FontGlyph& empty = kx::graphics::FindGlyphOrEmpty(font, u'c');
    EXPECT_EQ(empty.advance, 0);
    EXPECT_EQ(empty.width, 0);
    // The engine's own space and line feed.
    ASSERT_NE(font.FindGlyph(u' '), nullptr);
    EXPECT_EQ(font.FindGlyph(u' ')->advance, 5);
    EXPECT_EQ(font.FindGlyph(u' ')->right, 0.0f);
    ASSERT_NE(font.FindGlyph(u'\n'), nullptr);
    EXPECT_EQ(font.FindGlyph(u'\n')->advance, 0);

    EXPECT_EQ(font.GetKerning(*font.FindGlyph(u'V'), u'A'), -2);
    EXPECT_EQ(font.GetKerning(*font.FindGlyph(u'V'), u'T'), 0);
    EXPECT_EQ(font.GetStringWidth(u""), 0u);
    EXPECT_EQ(font.GetStringWidth(u"AV"), font.GetStringWidth(u"A") + font.GetStringWidth(u"V") - 2);
    EXPECT_EQ(font.GetStringWidth(u"AV"), 10u + 10u + 2u * 1u - 2u);
    // A unit without a glyph adds nothing but breaks the pair.
    EXPECT_EQ(font.GetStringWidth(u"AcV"), 22u);
    EXPECT_EQ(font.GetStringWidth(u"a b"), 11u + 6u + 11u);

    // A "Char" of the space code loses to the synthetic space; a "Char" without a code replaces the glyph
    // of the code before it.
    const auto other = kx::test::CompileFont(
        "<?xml version=\"1.0\"?><f><Font Space=\"4\"/><Char Code=\" \" Width=\"99\" Rect=\"1 1 5 5\"/>"
        "<Char Code=\"x\" Width=\"3\"/><Char Width=\"6\"/></f>");
    EXPECT_EQ(other.font.FindGlyph(u' ')->advance, 4);
    EXPECT_EQ(other.font.FindGlyph(u' ')->width, 0);
    EXPECT_EQ(other.font.FindGlyph(u'x')->advance, 6);
}

TEST(FontImage, DamagedImagesAreRefused)
{
    const auto compiled = kx::test::CompileFont(kx::test::TestFontXml());
    const Bytes good = ImageBytes(compiled.image);
    // The glyph 'o' is the last record and carries the kerning entry (T, -1).
    const size_t glyphs = sizeof(FontImageHeader);
    const uint32_t count = kx::graphics::fontimage::Header(good.data()).glyphCount;
    const size_t last = glyphs + (count - 1) * sizeof(FontGlyph);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t cut;
    };
    const Case cases[] = {
        {"magic", 0, 0x02544E46, 0},
        {"size word one less", 4, uint32_t(good.size() - 1), 0},
        {"glyph count past the end", 44, 5000, 0},
        {"kerning offset past the end", last + 32, uint32_t(good.size()), 0},
        {"kerning offset inside the glyphs", last + 32, 48, 0},
        {"kerning count past the end", last + 28, 1000, 0},
        {"codes out of order", glyphs, 0xFFFF, 0},
        {"truncated, size word matching", 4, uint32_t(good.size() - 8), 8},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        bad.resize(bad.size() - c.cut);
        std::vector<uint32_t> aligned((bad.size() + 3) / 4);
        std::memcpy(aligned.data(), bad.data(), bad.size());
        EXPECT_FALSE(kx::graphics::fontimage::Validate(reinterpret_cast<const uint8_t*>(aligned.data()), bad.size()))
            << c.what;
    }
    EXPECT_TRUE(kx::graphics::fontimage::Validate(good.data(), good.size()));
    EXPECT_FALSE(kx::graphics::fontimage::Validate(good.data(), 47));
}

// ---- The font manager over real files, declarations and textures.

Bytes WhitePng(uint32_t w, uint32_t h)
{
    return kx::test::WritePng({w, h, PNG_COLOR_TYPE_RGB, 8, false, Bytes(size_t(w) * h * 3, 0xFF), {}, {}});
}

class FontManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::diag::Supress(true);
        kx::test::WriteFile("fonts/one.png", WhitePng(128, 32));
        kx::test::WriteFile("fonts/two.png", WhitePng(64, 64));
        kx::test::WriteFile(
            "properties/resources.xml",
            std::string_view(
                "<?xml version=\"1.0\"?><resources><surfaces><surface path=\"fonts/one.png\"/>"
                "<surface path=\"fonts/two.png\"/></surfaces><group id=\"fonts\">"
                "<image id=\"font_one\" path=\"fonts/one.png\"/><image id=\"font_two\" path=\"fonts/two.png\"/>"
                "</group></resources>"));
        ASSERT_TRUE(textures.BuildFromXml("properties/resources.xml"));
        kx::core::CTextureManager::Instance().Reset();
        kx::core::CTextureManager::Instance().BuildTextureInfo(textures);
        kx::test::WriteFile("fonts/test.xml", kx::test::TestFontXml());
        kx::test::WriteFile(
            "properties/fonts.xml",
            std::string_view("<?xml version=\"1.0\"?><fonts><group id=\"main\">"
                             "<font id=\"basefont\" image=\"font_one\" file=\"fonts/test.xml\"/>"
                             "<font id=\"red\" image=\"font_two\" file=\"fonts/test.xml\" color=\"-65536\"/>"
                             "<font id=\"lost\" image=\"font_none\" file=\"fonts/test.xml\"/>"
                             "<font id=\"nofile\" image=\"font_one\" file=\"fonts/none.xml\"/>"
                             "</group></fonts>"));
        CFontManager::Instance().Reset();
    }
    void TearDown() override
    {
        CFontManager::Instance().Reset();
        kx::core::CTextureManager::Instance().Reset();
        kx::diag::Supress(false);
    }

    uint32_t LoadAll()
    {
        kx::core::CResourceDeclarations declarations;
        declarations.LoadFile("properties/fonts.xml", nullptr);
        uint32_t counter = 0;
        CFontManager::Instance().LoadGroup(declarations.GetRoot(), &counter);
        return counter;
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::core::CTextureDeclarations textures;
};

TEST_F(FontManagerTest, FontsOfOneDescriptionShareOneImage)
{
    kx::test::CLogCapture log;
    EXPECT_EQ(LoadAll(), 4u);
    CFontManager& fonts = CFontManager::Instance();
    EXPECT_EQ(fonts.GetItemCount(), 2u);
    const CFont* base = fonts.GetItem("basefont");
    const CFont* red = fonts.GetItem("red");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(base->image, red->image);
    EXPECT_NE(base->Texture, red->Texture);
    EXPECT_EQ(red->color, kx::graphics::Color(255, 255, 0, 0));
    EXPECT_EQ(base->color, kx::graphics::Color(255, 255, 255, 255));
    EXPECT_EQ(base->PixHeight, 20);
    EXPECT_EQ(base->LineSpacing, 4);
    EXPECT_STREQ(fonts.GetItemId(red), "red");
    EXPECT_EQ(fonts.GetItemId(nullptr), nullptr);
    EXPECT_EQ(fonts.GetItem("lost"), nullptr);
    // Each font that cannot be drawn is named where it is declared, with the closest image id for a slip.
    EXPECT_EQ(log.Count("[font][3]: properties/fonts.xml, line 1: font \"lost\": its picture \"font_none\" is not an "
                        "image of properties/resources.xml (closest: \"font_one\"): the font's texts are not drawn"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("[font][3]: properties/fonts.xml, line 1: font \"nofile\": its glyph table \"fonts/none.xml\" "
                        "cannot be read (the file is missing): the font's texts are not drawn"),
              1)
        << log.Text();
    // Texture coordinates divide by the surface of the texture that compiled the shared image (128 x 32).
    EXPECT_FLOAT_EQ(base->FindGlyph(u'T')->left, 10.0f / 128);
    EXPECT_FLOAT_EQ(base->FindGlyph(u'T')->bottom, 20.0f / 32);
}

// Its glyphs would be drawn from a surface of no size: the font is refused, named with its line in fonts.xml.
TEST_F(FontManagerTest, AFontWhosePictureDidNotLoadIsNamedWhereItIsDeclared)
{
    kx::test::WriteFile(
        "properties/resources.xml",
        std::string_view("<?xml version=\"1.0\"?><resources><surfaces><surface path=\"fonts/gone.png\"/>"
                         "</surfaces><group id=\"fonts\"><image id=\"font_gone\" path=\"fonts/gone.png\"/>"
                         "</group></resources>"));
    // The textures point into the declarations: they go before the declarations are built again.
    kx::core::CTextureManager::Instance().Reset();
    ASSERT_TRUE(textures.BuildFromXml("properties/resources.xml"));
    kx::core::CTextureManager::Instance().BuildTextureInfo(textures);
    kx::test::WriteFile(
        "properties/fonts.xml",
        std::string_view("<?xml version=\"1.0\"?>\n<fonts>\n"
                         "  <font id=\"blank\" image=\"font_gone\" file=\"fonts/test.xml\"/>\n</fonts>\n"));
    kx::test::CLogCapture log;
    EXPECT_EQ(LoadAll(), 1u);
    EXPECT_EQ(CFontManager::Instance().GetItem("blank"), nullptr);
    EXPECT_EQ(log.Count("[font][3]: properties/fonts.xml, line 3: font \"blank\": its picture \"font_gone\" "
                        "(\"fonts/gone.png\") did not load: the font's texts are not drawn"),
              1)
        << log.Text();
}

TEST_F(FontManagerTest, WrittenDumpLoadsTheSameFontWithoutTheDescription)
{
    LoadAll();
    bool compiled = false;
    const uint8_t* image = CFontManager::Instance().FindImage("fonts/test.xml", &compiled);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(compiled);
    const Bytes bytes(image, image + kx::graphics::fontimage::Header(image).size);
    EXPECT_TRUE(CFontManager::Instance().WriteDumps());
    EXPECT_EQ(kx::test::ReadFile("fonts/test.xml.bindump"), bytes);
    EXPECT_EQ(std::filesystem::status("fonts/test.xml.bindump").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    CFontManager::Instance().Reset();
    std::filesystem::remove("fonts/test.xml");
    kx::test::CLogCapture log;
    LoadAll();
    ASSERT_NE(CFontManager::Instance().GetItem("basefont"), nullptr);
    image = CFontManager::Instance().FindImage("fonts/test.xml", &compiled);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(compiled);
    EXPECT_EQ(Bytes(image, image + bytes.size()), bytes);
    EXPECT_EQ(CFontManager::Instance().GetItem("red")->GetStringWidth(u"AV"), 20u);
    // Images read from a dump are not written again.
    std::filesystem::remove("fonts/test.xml.bindump");
    CFontManager::Instance().WriteDumps();
    EXPECT_FALSE(std::filesystem::exists("fonts/test.xml.bindump"));
}

TEST_F(FontManagerTest, DamagedDumpFallsBackToTheDescriptionWithAReport)
{
    LoadAll();
    CFontManager::Instance().WriteDumps();
    Bytes dump = kx::test::ReadFile("fonts/test.xml.bindump");
    const struct {
        const char* what;
        Bytes bytes;
        int reports;
    } cases[] = {
        {"size word one less than the file",
         [&] {
             Bytes b = dump;
             b[4] -= 1;
             return b;
         }(),
         1},
        {"truncated", Bytes(dump.begin(), dump.begin() + 60), 1},
        {"empty: nothing to read, so nothing to report", Bytes(), 0},
    };
    for (const auto& c : cases) {
        CFontManager::Instance().Reset();
        kx::test::WriteFile("fonts/test.xml.bindump", c.bytes);
        kx::test::CLogCapture log;
        LoadAll();
        EXPECT_EQ(log.Count("'fonts/test.xml.bindump' has wrong format version or is corrupted."), c.reports) << c.what;
        bool compiled = false;
        EXPECT_NE(CFontManager::Instance().FindImage("fonts/test.xml", &compiled), nullptr) << c.what;
        EXPECT_TRUE(compiled) << c.what;
        ASSERT_NE(CFontManager::Instance().GetItem("basefont"), nullptr) << c.what;
        EXPECT_EQ(CFontManager::Instance().GetItem("basefont")->GetStringWidth(u"To"), 18u) << c.what;
    }
}

} // namespace
