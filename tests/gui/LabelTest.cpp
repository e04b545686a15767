// The label widget: font scale limits, justification words and bits, preferred sizes through the text layout
// (one line, wrapped, scaled, with insets), what Load reads from the template and from the widget's own
// group, and wrapped, underlined text read back from a real window.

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

#include <cmath>
#include <limits>

using namespace kx;
using namespace kx::test;
using gui::CLabelWidget;
using misc::Vector;

namespace {

boost::intrusive_ptr<CLabelWidget> MakeLabel(graphics::CFont* font, const char16_t* text)
{
    return boost::intrusive_ptr<CLabelWidget>(new CLabelWidget(font, text, "label", 0, 0));
}

} // namespace

TEST(Label, FontScaleStaysWithinItsLimitsAndJustificationsSetTheirBits)
{
    auto label = MakeLabel(nullptr, u"");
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
        EXPECT_EQ(label->GetFont(), nullptr);
    }
    // Once for the font, not once per label.
    EXPECT_EQ(log.Count("no font \"nosuchfont\""), 1);
    EXPECT_EQ(log.Count("label_template \"gone\" not found"), 1);

    auto label = boost::dynamic_pointer_cast<CLabelWidget>(gui::CWidgetFactory::Instance().Create("label_widget"));
    label->Load(docs.Load(R"(<label_widget text="Hello" width="200" height="30" multi_string_flag="true"/>)"),
                templates);
    EXPECT_EQ(label->GetText(), u"Hello");
    EXPECT_EQ(label->GetSize(), Vector<float>(200, 30)) << "a label without a font keeps its declared size";
    label->Update();
    EXPECT_EQ(label->GetRotation(), misc::MatrixScale(1, 1));
}

// ---- In a real window

namespace {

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

} // namespace

TEST(LabelPixels, WrappedUnderlinedTextReadsBack)
{
    CGLTestWindow window(128, 128);
    ASSERT_TRUE(window.Ready()) << window.Error();
    CPixelHost host(window.Window());
    graphics::CRenderer renderer;
    renderer.SetHost(&host);
    renderer.SetSourceResolution(128, 128);
    ASSERT_TRUE(renderer.InitWindow(false, true, 128, 128));

    // A solid white glyph sheet: every glyph box is lit.
    const std::vector<uint32_t> white(32 * 32, 0xFFFFFFFFu);
    graphics::CSurface surface(32, 32, 0);
    surface.AttachDeviceTexture(window.MakeTexture(32, 32, white.data()), 32 * 32 * 4);
    graphics::CTexture texture(&surface, 0, 0);
    CLabelFont font;
    font.font.Texture = &texture;

    auto label = MakeLabel(&font.font, u"AB AB");
    label->SetOffset(10, 10);
    label->SetSize(30, 60);
    label->SetWordBreak(true);
    label->SetUnderline(true);
    label->SetJustifications(gui::JustifyLeft, gui::JustifyTop);
    label->SetColor(graphics::Color(255, 255, 0, 0)); // the widget's colour tints the white text red

    ASSERT_TRUE(renderer.BeginScene());
    renderer.Clear(graphics::Color(255, 0, 0, 0));
    label->Draw(&renderer);
    renderer.FlushBatch();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.GrabBackBuffer(pixels, w, h, misc::Rect<int>(0, 0, 0, 0)));
    renderer.EndScene();
    ASSERT_EQ(w, 128);
    const auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu; };
    const auto isRed = [&](int x, int y) { return at(x, y) == 0xFF0000u; };
    const auto isBlack = [&](int x, int y) { return at(x, y) == 0u; };

    // Line one: "AB" at x 10..29, y 10..29; line two 24 further down; nothing to the right of the wrap.
    EXPECT_TRUE(isRed(12, 15));
    EXPECT_TRUE(isRed(27, 15));
    EXPECT_TRUE(isRed(12, 39));
    EXPECT_TRUE(isRed(27, 39));
    EXPECT_TRUE(isBlack(35, 15)) << "the second word went to the next line";
    EXPECT_TRUE(isBlack(20, 56)) << "below the second line";
    // The gap between the lines is dark except for the first line's underline.
    int underlineRows = 0;
    for (int y = 30; y < 34; ++y)
        underlineRows += isRed(20, y);
    EXPECT_GE(underlineRows, 1) << "an underline below line one";
    EXPECT_TRUE(isBlack(5, 15)) << "left of the label";
}
