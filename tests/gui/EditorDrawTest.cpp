// What the editor widgets draw, on the recording device: the time scale's ticks and labels, and the
// transformation frame's lines, usable grab points and pointer picture.

#include "graphics/text/Font.h"
#include "graphics/text/FontCompiler.h"
#include "gui/editor/KeyPointWidget.h"
#include "gui/editor/ScaleDrawerWidget.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/editor/TransformationWidget.h"
#include "tests/gui/EditorFixture.h"
#include "tests/gui/GuiXml.h"
#include "tests/gui/RenderFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using kx::gui::CTimeLineWidget;
using kx::gui::CTransformationWidget;
using kx::platform::PrimitiveType::LineList;
using kx::platform::PrimitiveType::TriangleList;

// Digits and the colon 6 pixels wide: "00:00" is 30.
struct DigitFont {
    // Describes the font in XML: eleven characters, all 6 wide with no gap between symbols, so the
    // five of "00:00" measure 5 * 6 = 30. The three data members are built in the order they are
    // declared, and image needs xml finished.
    std::string xml = [] {
        std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font>\n <Font Padding=\"0 0 0 0\" "
                        "PixHeight=\"10\" Baseline=\"2\" Space=\"6\" SymbolGap=\"0\" LineGap=\"0\"/>\n";
        for (char c : std::string("0123456789:"))
            x += std::string(" <Char Code=\"") + c + "\" Width=\"6\" Rect=\"0 0 6 10\"/>\n";
        return x + "</font>\n";
    }();
    std::vector<uint32_t> image = kx::graphics::CFontCompiler(16, 16).Compile(xml.data(), xml.size());
    kx::graphics::CFont font;
    // The compiled image is a member declared before the font, so its bytes are there when the
    // font takes them and outlive it on destruction.
    DigitFont() { font.SetImage(reinterpret_cast<const uint8_t*>(image.data())); }
};

// Adds to the drawing fixture a reading of the recorded lines. A line list holds two vertices per
// line, so the ticks are measured pair by pair, from the first end down to the second.
struct EditorDraw : kx::test::DrawFixture {
    // Line heights drawn, in order (each line's two ends).
    std::vector<float> LineHeights() const
    {
        const auto v = Drawn(LineList);
        std::vector<float> heights;
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            heights.push_back(v[i + 1].y - v[i].y);
        return heights;
    }
};

// The time line here has 200 frames at 20 a second, and step is the width of a frame in pixels. At
// step 5 a second takes 100 pixels and a 30 pixel label fits every 20 frames. At step 1 it takes
// only 20, so labels move out to every second second, 40 frames.
TEST_F(EditorDraw, ScaleTicksAndLabelsFallOnWholeSeconds)
{
    DigitFont digits;
    ASSERT_EQ(digits.font.GetStringWidth(u"00:00"), 30u);
    struct Case {
        float step;
        int labelEvery;
    };
    for (const Case c : {Case{5, 20}, Case{1, 40}}) {
        CTimeLineWidget line("", 200, 20, c.step);
        line.SetFont(&digits.font);
        // The drawer gets a plain pointer to the time line, so it is declared after it and goes
        // first at the end of each round.
        boost::intrusive_ptr<CTimeLineWidget::CScaleDrawerWidget> drawer(
            new CTimeLineWidget::CScaleDrawerWidget(&line));
        drawer->SetSize(400, 30);
        drawer->SetRange(10, 90);
        Frame([&] { drawer->Draw(renderer.get()); });
        const std::vector<float> heights = LineHeights();
        // One tick per frame from 10 up to but not including 90. The check ends the test on a
        // mismatch because the loop below indexes the list.
        ASSERT_EQ(heights.size(), 80u) << c.step;
        // Frames that carry a label have a tick of 15, the others 10: at step 5 the tall ones are
        // 20, 40, 60 and 80, at step 1 only 40 and 80.
        for (int f = 10; f < 90; ++f)
            EXPECT_EQ(heights[size_t(f - 10)], f % c.labelEvery == 0 ? 15 : 10) << c.step << " frame " << f;
    }
    // A step below a pixel a second draws nothing rather than a smear.
    CTimeLineWidget tiny("", 200, 20, 0.01f);
    CTimeLineWidget::CScaleDrawerWidget drawer(&tiny);
    drawer.SetRange(0, 100);
    Frame([&] { drawer.Draw(renderer.get()); });
    EXPECT_TRUE(api->Device()->draws.empty());
}

TEST_F(EditorDraw, ScaleWithoutFontDrawsTicksOnly)
{
    CTimeLineWidget line("", 50, 20, 5);
    CTimeLineWidget::CScaleDrawerWidget drawer(&line);
    drawer.SetSize(300, 30);
    drawer.SetRange(0, 100);
    Frame([&] { drawer.Draw(renderer.get()); });
    // The range asks for 100 frames but the time line has 50, so ticks stop there. Labels would
    // show up as triangles, and without a font there are none.
    EXPECT_EQ(LineHeights().size(), 50u) << "up to the total frames";
    EXPECT_TRUE(Drawn(TriangleList).empty());
}

// Adds the editor textures and a transformation frame, which starts out unloaded so that a test
// can look at its bare state before calling Load.
struct FrameDraw : EditorDraw {
    std::unique_ptr<kx::test::CEditorTextures> textures;
    kx::test::CXmlDocs docs;
    boost::intrusive_ptr<CTransformationWidget> frame{new CTransformationWidget};

    void SetUp() override
    {
        EditorDraw::SetUp();
        textures = std::make_unique<kx::test::CEditorTextures>();
    }
    void TearDown() override
    {
        // The frame is released before the textures its pictures come from, and both before the
        // base fixture takes the renderer down.
        frame = nullptr;
        textures.reset();
        EditorDraw::TearDown();
    }
    void Load()
    {
        const auto& templates = docs.Load(R"(<GUITemplates><transformation_template id="t"
            resize_point_image="grab" pivot_point_image="pivot" resize_cursor_image="cursor"
            color_lines="#255 10 20 30"/></GUITemplates>)");
        frame->Load(docs.Load(R"(<transformation_widget transformation_template="t"/>)"), templates);
        // A box 100 by 50 about (100, 100), with the contour relative to Pos: the corners fall at
        // (50, 75), (150, 75), (150, 125) and (50, 125). The pivot is put at the centre, away from
        // the resize points.
        kx::misc::Location location;
        location.Pos = {100, 100};
        location.Contour[0] = {-50, -25}, location.Contour[1] = {50, -25};
        location.Contour[2] = {50, 25}, location.Contour[3] = {-50, 25};
        frame->SetLocation(location);
        frame->SetPivot({100, 100});
    }
    // Draws one frame and returns the number of triangle vertices, not of pictures. The tests
    // therefore compare it only with zero or with fractions of a known total.
    size_t Pictures()
    {
        Frame([&] { frame->Draw(renderer.get()); });
        return Drawn(TriangleList).size();
    }
};

TEST_F(FrameDraw, LinesAlwaysGrabPointsWhenUsable)
{
    // Fresh: the four lines, all at the origin, and nothing else.
    EXPECT_EQ(Pictures(), 0u);
    ASSERT_EQ(Drawn(LineList).size(), 8u);
    for (const auto& v : Drawn(LineList))
        EXPECT_EQ(v.x, Drawn(LineList)[0].x);

    Load();
    const size_t all = Pictures();
    const auto lines = Drawn(LineList);
    ASSERT_EQ(lines.size(), 8u);
    // The template's "#255 10 20 30" is alpha, red, green, blue in decimal: 255 is FF, 10 is 0A,
    // 20 is 14 and 30 is 1E.
    EXPECT_EQ(lines[0].diffuse, 0xFF0A141Eu);
    EXPECT_EQ(lines[1].x - lines[0].x, 100.0f) << "the top edge runs from corner 0 to corner 1";
    EXPECT_EQ(lines[3].y - lines[2].y, 50.0f) << "then down the right edge";
    // Eight resize points and the pivot have pictures; the rotate zones have none.
    ASSERT_GT(all, 0u);
    // Nine equal pictures, so all / 9 is the vertex count of one and serves as the unit below.
    EXPECT_EQ(all % 9, 0u);
    frame->SetTransformFlags(CTransformationWidget::FlagCanResize | CTransformationWidget::FlagMaintainRatio);
    // Keeping the ratio leaves out the four points on the edges, and the pivot is not drawn either
    // because its flag is not set.
    EXPECT_EQ(Pictures(), all / 9 * 4) << "the corners only";
    frame->SetTransformFlags(0);
    EXPECT_EQ(Pictures(), 0u);
    EXPECT_EQ(Drawn(LineList).size(), 8u);

    // Hovering a resize point shows the widget's own pointer picture.
    frame->SetTransformFlags(CTransformationWidget::FlagCanResize);
    // The point (150, 125) is exactly corner 2 of the box set in Load.
    frame->OnMouseMove({150, 125}, 0, true);
    EXPECT_EQ(frame->GetCursorIndex(), 1);
    // Eight resize points and the pointer make nine pictures. The total equals the first one, but
    // the pointer now stands where the pivot was counted.
    EXPECT_EQ(Pictures(), all / 9 * 9);
}

} // namespace

namespace {

// Uses the fixture for its textures; the transformation frame is not drawn. The count for the bare
// key point is the measure that the later states are compared with.
TEST_F(FrameDraw, AKeyPointDrawsThePictureOfItsState)
{
    using KeyPoint = CTimeLineWidget::CKeyPointWidget;
    boost::intrusive_ptr<KeyPoint> key(new KeyPoint(kx::graphics::CImage("keypoint"), 0, 0, false));
    const auto draw = [&] {
        Frame([&] { key->Draw(renderer.get()); });
        return Drawn(TriangleList).size();
    };
    const size_t plain = draw();
    key->AddStateImage(2, "thumb");
    key->AddStateImage(3, "no such texture");
    EXPECT_EQ(draw(), plain) << "no state chosen";
    key->SetState(2);
    const size_t withPicture = draw();
    EXPECT_GT(withPicture, plain);
    key->SetState(3);
    EXPECT_EQ(draw(), plain) << "an unknown texture was not taken";
    // Back to the state that has a picture, so that the plain count that follows is due to
    // ClearStates and not to state 3.
    key->SetState(2);
    key->ClearStates();
    EXPECT_EQ(draw(), plain);
}

} // namespace
