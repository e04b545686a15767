// The label widget: font scale limits, justification words and bits, preferred sizes through the text layout
// (one line, wrapped, scaled, with insets), what Load reads from the template and from the widget's own
// group, and wrapped, underlined text and texts too long for their labels read back from a real window.

#include "GuiXml.h"
#include "LabelFont.h"

#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "gui/widgets/LabelWidget.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace kx;
using namespace kx::test;
using gui::CLabelWidget;
using misc::Vector;

namespace {

// A null font is accepted, and several tests pass one to get a label with nothing to measure. The
// font comes in as a raw pointer, so a test that gives a real one declares it before the label.
boost::intrusive_ptr<CLabelWidget> MakeLabel(graphics::CFont* font, const char16_t* text)
{
    return boost::intrusive_ptr<CLabelWidget>(new CLabelWidget(font, text, "label", 0, 0));
}

} // namespace

TEST(Label, FontScaleStaysWithinItsLimitsAndJustificationsSetTheirBits)
{
    auto label = MakeLabel(nullptr, u"");
    // Each pair is the scale given and the scale kept, with limits 0.1 and 100. NaN has its own
    // case because it fails every comparison, so a clamp could let it through; it must end at the
    // lower limit.
    const std::pair<float, float> scales[] = {
        {0, 0.1f}, {1000, 100}, {2.5f, 2.5f}, {-3, 0.1f}, {std::numeric_limits<float>::quiet_NaN(), 0.1f}};
    for (const auto& [given, kept] : scales) {
        label->SetFontScale(given);
        EXPECT_EQ(label->GetFontScale(), kept) << given;
    }

    using H = gui::JustificationH;
    using V = gui::JustificationV;
    struct Case {
        H h;
        V v;
        uint32_t bits;
    };
    // Each axis has its own bits, so the two parts simply add up: centred both ways is 64 + 0x200.
    // The last case holds values outside both enums and runs straight after right and bottom, so
    // its 0 also shows that the earlier bits are cleared.
    const Case cases[] = {{gui::JustifyLeft, gui::JustifyTop, 32 + 0x100},
                          {gui::JustifyCenterH, gui::JustifyCenterV, 64 + 0x200},
                          {gui::JustifyRight, gui::JustifyBottom, 128 + 0x400},
                          {H(5), V(-7), 0}};
    for (const Case& c : cases) {
        label->SetJustifications(c.h, c.v);
        EXPECT_EQ(label->GetJustification(), c.bits) << c.h << " " << c.v;
    }

    const std::pair<const char*, uint32_t> words[] = {{"center", 64 + 0x200},
                                                      {"right bottom", 128 + 0x400},
                                                      {"bottom,left", 32 + 0x400},
                                                      {"left top", 32 + 0x100},
                                                      {"middle", 0},
                                                      {"", 0}};
    // One label is loaded again and again, so each Load has to replace the bits of the one before:
    // "middle" must give 0 although "left top" had just set 32 + 0x100. "center" counts for both
    // axes, and the words may come in either order, parted by a space or a comma.
    for (const auto& [text, bits] : words) {
        CXmlDocs docs;
        RegisterTestWidgets();
        const auto& group = docs.Load(std::string("<label_widget justification=\"") + text + "\"/>");
        label->Load(group, core::CSettingsGroup::Empty());
        EXPECT_EQ(label->GetJustification(), bits) << text;
    }
}

TEST(Label, PreferredSizeComesFromTheTextLayout)
{
    // No texture is set on this font: the sizes come from glyph widths and line heights alone.
    CLabelFont font;
    EXPECT_EQ(MakeLabel(nullptr, u"AB")->GetPreferredSize(), Vector<float>(0, 0)) << "no font, no size";

    struct Case {
        const char16_t* text;
        bool wrap;
        float scale;
        gui::Insets<float> insets; // left, right, top, bottom
        Vector<float> size;
        Vector<float> preferred;
    };
    // "AB AB" is 10 + 10 + 6 + 10 + 10 = 46 wide; at scale 2 with the insets that is 92 + 2 by 40
    // + 5. Wrapped text reports the width it was wrapped to, not its longest line, and two lines
    // are 24 + 20 = 44 high. Wrapping happens before scaling: 30 less the insets leaves 28, "AB "
    // takes 26 of it, and the result is 28 * 2 + 2 = 58 by 44 * 2 + 5 = 93. Empty text has no
    // line, so only the insets 4 + 6 remain as height.
    const Case cases[] = {
        {u"AB AB", false, 1, {}, {100, 100}, {46, 20}},
        {u"AB AB", false, 2, {1, 1, 2, 3}, {100, 100}, {94, 45}},
        {u"AB AB", true, 1, {}, {30, 100}, {30, 44}},           // wraps after the space: two lines
        {u"AB AB", true, 2, {1, 1, 2, 3}, {30, 100}, {58, 93}}, // the text rectangle is 28 wide
        {u"", true, 1, {0, 0, 4, 6}, {30, 100}, {30, 10}},
    };
    for (const Case& c : cases) {
        auto label = MakeLabel(&font.font, c.text);
        label->SetWordBreak(c.wrap);
        label->SetFontScale(c.scale);
        label->SetInsets(c.insets);
        label->SetSize(c.size.X, c.size.Y);
        EXPECT_EQ(label->GetPreferredSize(), c.preferred) << int(c.wrap) << " " << c.scale;
    }

    // Fitting: exact takes the text's size, otherwise the label only grows.
    auto label = MakeLabel(&font.font, u"AB");
    // The text is 20 x 20. Growing only keeps the width of 100 and raises the height from 5 to 20;
    // the exact fit then brings the width down to 20 as well.
    label->SetSize(100, 5);
    label->ResizeToFitText(false);
    EXPECT_EQ(label->GetSize(), Vector<float>(100, 20));
    label->ResizeToFitText(true);
    EXPECT_EQ(label->GetSize(), Vector<float>(20, 20));
}

TEST(Label, LoadReadsTheLookFromTheTemplateAndTheRestFromItsGroup)
{
    CLogCapture log;
    CXmlDocs docs;
    const auto& templates = docs.Load(R"(<GUITemplates>
        <label_template id="plain" font="nosuchfont" label_font_scale="2"/>
        <label_template id="tiny" label_font_scale="0.0005"/>
      </GUITemplates>)");
    struct Case {
        const char* xml;
        float scale;
    };
    // The widget's own scale wins over its template's, 3 over 2. A scale as small as 0.0005 counts
    // as not given and leaves 1, unlike SetFontScale, which raises small values to 0.1. The last
    // case shows the same for the widget's own key, with a template that does not exist.
    const Case cases[] = {
        {R"(<label_widget label_template="plain" text="Hello" width="200" height="30"/>)", 2},
        {R"(<label_widget label_template="plain" label_font_scale="3"/>)", 3},
        {R"(<label_widget label_template="tiny"/>)", 1},
        {R"(<label_widget label_template="gone" label_font_scale="0.0001"/>)", 1},
    };
    for (const Case& c : cases) {
        RegisterTestWidgets();
        auto label = boost::dynamic_pointer_cast<CLabelWidget>(gui::CWidgetFactory::Instance().Create("label_widget"));
        ASSERT_TRUE(label);
        label->Load(docs.Load(c.xml), templates);
        EXPECT_EQ(label->GetFontScale(), c.scale) << c.xml;
        // An unknown font name, like no name at all, leaves the label without a font; no other one
        // takes its place.
        EXPECT_EQ(label->GetFont(), nullptr);
    }
    // Once for the font, not once per label.
    EXPECT_EQ(log.Count("no font \"nosuchfont\""), 1);
    EXPECT_EQ(log.Count("label_template \"gone\" not found"), 1);

    // The widget type is still registered from the loop above, so Create finds it.
    auto label = boost::dynamic_pointer_cast<CLabelWidget>(gui::CWidgetFactory::Instance().Create("label_widget"));
    label->Load(docs.Load(R"(<label_widget text="Hello" width="200" height="30" multi_string_flag="true"/>)"),
                templates);
    EXPECT_EQ(label->GetText(), u"Hello");
    EXPECT_EQ(label->GetSize(), Vector<float>(200, 30)) << "a label without a font keeps its declared size";
    label->Update();
    // With no rotation in the group, Update must leave the identity matrix.
    EXPECT_EQ(label->GetRotation(), misc::MatrixScale(1, 1));
}

// ---- In a real window

namespace {

// Reports a fixed 128 x 128 for both client area and screen, matching the source resolution set in
// SetUp, so one widget unit is one pixel in the read-back. The window is borrowed, not owned.
class CPixelHost final : public graphics::IRendererHost {
public:
    explicit CPixelHost(SDL_Window* window) : m_window(window) {}
    void* GetWindowHandle() override { return m_window; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override
    {
        w = h = 128;
        return true;
    }
    void SetViewport(const misc::Rect<float>&, const misc::Vector<float>&) override {}
    void GetScreenMode(uint32_t& w, uint32_t& h) override { w = h = 128; }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}

private:
    SDL_Window* m_window;
};

// A label drawn alone on black in a real 128 x 128 window, its font's glyphs solid white, read back.
class LabelPixels : public ::testing::Test {
protected:
    // The order of these members matters. The host is built from the window, and destruction runs
    // backwards: the texture goes before the surface it points to, and the window goes after
    // everything that draws into it.
    CGLTestWindow window{128, 128};
    CPixelHost host{window.Window()};
    graphics::CRenderer renderer;
    graphics::CSurface surface{32, 32, 0};
    std::unique_ptr<graphics::CTexture> texture;
    std::vector<uint32_t> pixels;

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // working window.
        ASSERT_TRUE(window.Ready()) << window.Error();
        renderer.SetHost(&host);
        renderer.SetSourceResolution(128, 128);
        ASSERT_TRUE(renderer.InitWindow(false, true, 128, 128));
        // All bits set means opaque white whatever the channel order, so a drawn glyph shows
        // exactly the widget's colour.
        const std::vector<uint32_t> white(32 * 32, 0xFFFFFFFFu);
        surface.AttachDeviceTexture(window.MakeTexture(32, 32, white.data()), 32 * 32 * 4);
        texture = std::make_unique<graphics::CTexture>(&surface, 0, 0);
    }
    // Glyph rectangles were compiled for a 32 x 32 image, and the white texture has that same
    // size, so they fall inside it. The font keeps only a raw pointer; the fixture owns the
    // texture.
    void UseTexture(CLabelFont& font) { font.font.Texture = texture.get(); }
    void Draw(const CLabelWidget& label)
    {
        ASSERT_TRUE(renderer.BeginScene());
        renderer.Clear(graphics::Color(255, 0, 0, 0));
        label.Draw(&renderer);
        // Text may still wait in the batch, so it is flushed before the back buffer is read, and
        // the read comes before the scene ends. The empty rectangle asks for the whole buffer,
        // which the size checks below confirm.
        renderer.FlushBatch();
        int w = 0, h = 0;
        ASSERT_TRUE(renderer.GrabBackBuffer(pixels, w, h, misc::Rect<int>(0, 0, 0, 0)));
        renderer.EndScene();
        ASSERT_EQ(w, 128);
        ASSERT_EQ(h, 128);
    }
    // Rows run from the top down, 128 pixels each. The mask drops alpha, so opaque black reads as
    // 0.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * 128 + size_t(x)] & 0xFFFFFFu; }
    // The lit pixels' bounding box, corners inclusive; all -1 when nothing is lit.
    misc::Rect<int> LitBox() const
    {
        int x0 = 128, y0 = 128, x1 = -1, y1 = -1;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if (At(x, y) != 0) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        // The maxima start at -1 and rise with the first lit pixel, so x1 below 0 means nothing
        // was lit. Width and Height carry the far corner here, not a size.
        return x1 < 0 ? misc::Rect<int>(-1, -1, -1, -1) : misc::Rect<int>(x0, y0, x1, y1);
    }
};

} // namespace

TEST_F(LabelPixels, WrappedUnderlinedTextReadsBack)
{
    CLabelFont font;
    UseTexture(font);
    auto label = MakeLabel(&font.font, u"AB AB");
    label->SetOffset(10, 10);
    // "AB " takes 26 of the 30 pixels and another "A" would reach 36, so the second word wraps.
    label->SetSize(30, 60);
    label->SetWordBreak(true);
    label->SetUnderline(true);
    label->SetJustifications(gui::JustifyLeft, gui::JustifyTop);
    label->SetColor(graphics::Color(255, 255, 0, 0)); // the widget's colour tints the white text red
    Draw(*label);
    const auto isRed = [&](int x, int y) { return At(x, y) == 0xFF0000u; };
    const auto isBlack = [&](int x, int y) { return At(x, y) == 0u; };

    // Line one: "AB" at x 10..29, y 10..29; line two 24 further down; nothing to the right of the wrap.
    EXPECT_TRUE(isRed(12, 15));
    EXPECT_TRUE(isRed(27, 15));
    EXPECT_TRUE(isRed(12, 39));
    EXPECT_TRUE(isRed(27, 39));
    // Column 35 is still inside the label, which spans 10 to 39, but past the first line's end at
    // 29.
    EXPECT_TRUE(isBlack(35, 15)) << "the second word went to the next line";
    EXPECT_TRUE(isBlack(20, 56)) << "below the second line";
    // The gap between the lines is dark except for the first line's underline.
    int underlineRows = 0;
    // Rows 30 to 33 lie between line one, ending at 29, and line two, starting at 34. One red row
    // is enough, which leaves the underline's exact place and thickness open.
    for (int y = 30; y < 34; ++y)
        underlineRows += isRed(20, y);
    EXPECT_GE(underlineRows, 1) << "an underline below line one";
    EXPECT_TRUE(isBlack(5, 15)) << "left of the label";
}

// A text too long for its label is cut to what fits, an ellipsis after it (three dots where the font has no "…"),
// and nothing is drawn outside the label's rectangle: the lit box of each label at (10, 10), corners inclusive.
TEST_F(LabelPixels, TooLongATextIsCutAndNothingLeavesTheLabel)
{
    // The base font has neither a full stop nor an ellipsis, so each font adds one: three dots
    // take 12 pixels, the single glyph 7.
    CLabelFont dots(R"(<Char Code="." Width="4" Rect="20 0 24 20"/>)");
    CLabelFont ellipsis(R"(<Char Code="&#x2026;" Width="7" Rect="20 0 27 20"/>)");
    UseTexture(dots);
    UseTexture(ellipsis);
    struct Case {
        const char* what;
        CLabelFont& font;
        const char16_t* text;
        bool wrap;
        gui::JustificationH justification;
        float scale;
        Vector<float> size;
        misc::Rect<int> lit; // x0, y0, x1, y1
    };
    // A cut keeps as many letters as fit together with the ellipsis. In 50 pixels "ABA..." takes
    // 30 + 12 = 42, while a fourth letter would need 52; with the 7-pixel glyph four letters fit,
    // 47. Justified right, the 42 pixels start 8 further in, at 18. At scale 2 the 60-wide label
    // holds 30 unscaled pixels: "A..." is 22, drawn 44 wide, so it ends at 53. A height of 10
    // clips the line at row 19, but a height of 0 sets no lower edge and all 20 rows show.
    const Case cases[] = {
        {"fits: drawn whole", dots, u"AB", false, gui::JustifyLeft, 1, {40, 30}, {10, 10, 29, 29}},
        {"too wide: \"ABA...\"", dots, u"ABABABAB", false, gui::JustifyLeft, 1, {50, 20}, {10, 10, 51, 29}},
        {"the font's ellipsis: \"ABAB\u2026\"",
         ellipsis,
         u"ABABABAB",
         false,
         gui::JustifyLeft,
         1,
         {50, 20},
         {10, 10, 56, 29}},
        {"cut, then justified right", dots, u"ABABABAB", false, gui::JustifyRight, 1, {50, 20}, {18, 10, 59, 29}},
        {"wrapped past the bottom: \"AB\" / \"AB...\"",
         dots,
         u"AB AB AB AB",
         true,
         gui::JustifyLeft,
         1,
         {34, 44},
         {10, 10, 41, 53}},
        {"lower than a line: the line clipped", dots, u"AB", false, gui::JustifyLeft, 1, {40, 10}, {10, 10, 29, 19}},
        {"a wrapped word wider than the label: clipped",
         dots,
         u"ABABAB",
         true,
         gui::JustifyLeft,
         1,
         {25, 44},
         {10, 10, 34, 53}},
        {"no height given: cut across only", dots, u"ABABABAB", false, gui::JustifyLeft, 1, {50, 0}, {10, 10, 51, 29}},
        {"scaled by 2: \"A...\" in 30 x 20", dots, u"ABABAB", false, gui::JustifyLeft, 2, {60, 40}, {10, 10, 53, 49}},
    };
    // Draw clears to black first, so each lit box belongs to its own case alone.
    for (const Case& c : cases) {
        auto label = MakeLabel(&c.font.font, c.text);
        label->SetOffset(10, 10);
        label->SetSize(c.size.X, c.size.Y);
        label->SetWordBreak(c.wrap);
        label->SetJustifications(c.justification, gui::JustifyTop);
        label->SetFontScale(c.scale);
        label->Update();
        Draw(*label);
        const misc::Rect<int> lit = LitBox();
        EXPECT_EQ(lit, c.lit) << c.what << ": lit " << lit.X << "," << lit.Y << " to " << lit.Width << ","
                              << lit.Height;
    }
}
