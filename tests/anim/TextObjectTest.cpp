// Text objects of clips: bounds fitted to the text, and the object's and its key points' quadrilaterals rescaled
// about the anchor of the text flags; the text renderer's flags; wide texts; degenerate bounds and contours.

#include "ClipFixtures.h"

#include "anim/Clip.h"
#include "anim/TextObject.h"
#include "core/files/PackFileSystem.h"
#include "core/text/StringTable.h"
#include "tests/gui/LabelFont.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

using kx::misc::Poly;
using kx::misc::Poly4FromRect;
using kx::misc::Rect;
using namespace kx::misc::anim;

// One text object over two key points, 10 x 40 about (100, 100) and 10 x 40 about (200, 100), declared bounds
// 10 x 40; the flags are filled in by each test.
std::string TextClip(uint32_t flags)
{
    // Each raw string ends right after the opening quote of tx_fl, so std::to_string drops the
    // number between the quotes in decimal: 0x492 is written as 1170. The contours are offsets
    // from p, so the object spans 95 to 105 across and 80 to 120 down.
    return R"(<Clip id="t" x="0" y="0" w="300" h="200"><text id="label" tx_fl=")" + std::to_string(flags) +
           R"(" bnd="0 0 10 40" vis="true" c="-1" p="100 100" py="-5 -20 5 -20 5 20 -5 20">
      <kp t="0" itpl="true" p="100 100" py="-5 -20 5 -20 5 20 -5 20" c="-1"/>
      <kp t="1000" itpl="true" p="200 100" py="-5 -20 5 -20 5 20 -5 20" c="-1"/></text></Clip>)";
}

// TearDown runs before the members are destroyed, so the loader is released while the clip still
// exists. The members go in reverse order of declaration, which keeps the scratch folder until the
// font and the clip are gone.
class TextObjectTest : public ::testing::Test {
protected:
    void TearDown() override { CClipsLoader::Instance().Release(); }
    // Compiles a fresh clip with these flags and loads it into the fixture's one clip. The result
    // is null if "label" is missing or is no text object. Only EXPECT can be used here because
    // ASSERT needs a function returning void, so callers assert the pointer themselves.
    CTextObject* Load(uint32_t flags)
    {
        kx::test::LoadClipsXml(TextClip(flags));
        EXPECT_TRUE(clip.Load("t"));
        auto* text = dynamic_cast<CTextObject*>(clip.FindObject("label"));
        EXPECT_NE(text, nullptr);
        return text;
    }
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLabelFont font;
    CClip clip;
};

TEST_F(TextObjectTest, WiderTextDoublesObjectAndKeyPointsAboutTheAnchor)
{
    struct Case {
        const char* name;
        uint32_t flags;
        float left, right; // the object's absolute edges after "AB" (20 wide) went in
    };
    // The four values share 0x412 and differ in one bit: 0x80 keeps the centre, 0x40 the left
    // edge, 0x100 the right edge. From edges 95 and 105, doubling the width about the centre gives
    // 90 and 110, about the left edge 95 and 115.
    const Case cases[] = {
        {"centre kept", 0x492, 90, 110},
        {"left edge kept", 0x452, 95, 115},
        {"right edge kept", 0x512, 85, 105},
        {"no anchor: no horizontal change", 0x412, 95, 105},
    };
    for (const Case& c : cases) {
        // SetText changes the object and its key points, so each case loads the clip again to
        // start from the declared 10 x 40.
        CTextObject* text = Load(c.flags);
        ASSERT_NE(text, nullptr);
        text->SetFont(&font.font);
        text->SetText("AB");
        EXPECT_EQ(text->GetBounds().Width, 20) << c.name;
        EXPECT_EQ(text->GetBounds().Height, 40) << "never shrinks: " << c.name;
        const Poly<4> poly = text->GetLocation().GetPoly();
        EXPECT_FLOAT_EQ(poly.Points[0].X, c.left) << c.name;
        EXPECT_FLOAT_EQ(poly.Points[2].X, c.right) << c.name;
        EXPECT_FLOAT_EQ(poly.Points[0].Y, 80) << c.name;
        EXPECT_FLOAT_EQ(poly.Points[2].Y, 120) << c.name;
        ASSERT_EQ(text->GetKeyPointCount(), 2);
        const KeyPoint& second = text->GetKeyPoints()[1];
        // The second key point lies 100 to the right of the object, so its edges must be the
        // object's plus 100. The sum of position and contour is compared, whichever of the two the
        // rescaling changed.
        EXPECT_FLOAT_EQ(second.pos.X + second.poly.Points[0].X, c.left + 100) << c.name;
        EXPECT_FLOAT_EQ(second.pos.X + second.poly.Points[2].X, c.right + 100) << c.name;
    }
}

TEST_F(TextObjectTest, FittingTextKeepsBoundsAndKeyPoints)
{
    // These are the flags that rescale about the centre for a wider text. "A" is 10 wide, exactly
    // the declared width, so here nothing may be rescaled.
    CTextObject* text = Load(0x492);
    ASSERT_NE(text, nullptr);
    text->SetFont(&font.font);
    text->SetText("A");
    EXPECT_EQ(text->GetBounds(), Rect<float>(0, 0, 10, 40));
    const KeyPoint* declared = text->GetDeclaration()->KeyPoints();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(text->GetKeyPoints()[i].pos, declared[i].pos);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(text->GetKeyPoints()[i].poly.Points[j], declared[i].poly.Points[j]) << i << " " << j;
    }
}

TEST_F(TextObjectTest, WrappedTextGrowsDownwardsAtTheBoundsWidth)
{
    CTextObject text;
    text.SetFont(&font.font);
    // Built without a clip, so the flags are set by hand: wrapping is on, and the top and left
    // edges are the ones to keep.
    text.SetTextFlags(CTextObject::TextLeft | CTextObject::TextTop | CTextObject::WordWrap | CTextObject::KeepTop |
                      CTextObject::KeepLeft);
    text.SetPoly(Poly4FromRect({0, 0, 25, 20}));
    text.SetBounds({0, 0, 25, 20}, false);
    text.SetTextW(u"AB AB AB");
    EXPECT_EQ(text.GetBounds().Width, 25);
    // "AB" is 20 wide and a space 6, so a second word never fits into 25 and each word takes its
    // own line.
    EXPECT_GT(text.GetBounds().Height, 40) << "three lines";
    EXPECT_EQ(text.GetPoly().Points[0].Y, 0) << "the top edge stays";
    EXPECT_FLOAT_EQ(text.GetPoly().Points[2].Y, text.GetBounds().Height);
    EXPECT_TRUE(text.GetText().empty()) << "the wide setter leaves the narrow text empty";
    EXPECT_EQ(text.GetTextW(), u"AB AB AB");
}

TEST_F(TextObjectTest, DeclaredTextTakesItsStringsFromTheTable)
{
    kx::test::WriteFile("properties/strings.xml",
                        std::string_view(R"(<?xml version="1.0" encoding="UTF-8"?><strings><string id="7">AB</string>)"
                                         R"(<string id="8">A</string></strings>)"));
    kx::core::CPackFileSystem fs("game.pack", std::string());
    // The table is filled before the clip is loaded, and the wide text is expected to be resolved
    // straight after the load, before any setter is called.
    kx::misc::CStringTable::Instance().Load(fs);
    kx::test::LoadClipsXml(R"(<Clip id="s" x="0" y="0" w="100" h="100"><text id="label" tx="$7 $8" tx_fl="1170"
        bnd="0 0 10 40" vis="true" c="-1" py="-5 -20 5 -20 5 20 -5 20"/></Clip>)");
    ASSERT_TRUE(clip.Load("s"));
    auto* text = dynamic_cast<CTextObject*>(clip.FindObject("label"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "$7 $8");
    EXPECT_EQ(text->GetTextW(), u"AB A");
    text->SetFont(&font.font);
    // Setting the same text again, now with a font, measures it: 20 + 6 + 10 = 36. The narrow text
    // keeps the "$7 $8" references, so the width shows that the setter resolves them too.
    text->SetText(text->GetText());
    EXPECT_EQ(text->GetBounds().Width, 36) << "AB, a space of 6 and A";
    kx::misc::CStringTable::Instance().FreeData();
}

TEST_F(TextObjectTest, RenderFlagsAndDegenerateSizes)
{
    CTextObject text;
    EXPECT_EQ(text.GetTextFlags(), 0x1492u);
    // The renderer numbers its flags differently: 0x1492 contains none of the bits 0x8, 0x40 and
    // 0x200, so the value is translated and not masked.
    EXPECT_EQ(text.GetRenderFlags(), 0x8u | 0x40 | 0x200) << "wrap, centred both ways";
    text.SetTextFlags(0x1 | 0x4 | 0x20 | 0x40 | 0x8000);
    EXPECT_EQ(text.GetRenderFlags(), 0x20u | 0x80 | 0x400);
    text.AddTextFlags(0x1000);
    text.RemTextFlags(0x1);
    EXPECT_EQ(text.GetTextFlags(), 0x4u | 0x20 | 0x40 | 0x8000 | 0x1000);

    // No font: the text is kept but nothing is measured.
    text.SetText("AB");
    EXPECT_EQ(text.GetBounds(), Rect<float>(0, 0, 0, 0));
    EXPECT_EQ(text.GetTextW(), u"AB");
    // A contour without width cannot be reset to the bounds, and bounds without width rescale nothing.
    text.SetPoly(Poly4FromRect({0, 0, 0, 10}));
    // The bounds become 50 wide while the contour has width 0, which leaves no ratio to scale by,
    // so ResetPoly must keep it at 0. The 10 wide contour set next can be stretched to 50.
    text.SetBounds({0, 0, 50, 10}, true);
    text.ResetPoly();
    EXPECT_EQ(text.GetPoly().Points[2].X, 0);
    text.SetPoly(Poly4FromRect({0, 0, 10, 10}));
    text.ResetPoly();
    EXPECT_EQ(text.GetPoly().Points[2].X, 50) << "the contour takes the size of the bounds";
    EXPECT_EQ(text.GetFontId().view(), "");
    EXPECT_EQ(text.GetCustomFlags(), 0);
    text.SetCustomFlags(5);
    EXPECT_EQ(text.GetCustomFlags(), 0);
}

} // namespace
