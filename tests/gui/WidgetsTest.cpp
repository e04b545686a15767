// The widget factory and the image widget: standard types by name, first registration wins, unknown names and
// templates, the four stretch modes, and one frame of a screen built from XML drawn on the recording device
// against a golden list of draws.

#include "GuiAssets.h"
#include "GuiXml.h"
#include "LabelFont.h"
#include "RenderFixture.h"
#include "tests/support/core/SourceDir.h"

#include "core/settings/ResourceDeclarations.h"
#include "core/time/TimeManager.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "gui/editor/TableWidget.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/editor/TransformationWidget.h"
#include "gui/editor/TreeWidget.h"
#include "gui/effects/PositionChangeEffect.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/CheckboxWidget.h"
#include "gui/widgets/ClipWidget.h"
#include "gui/widgets/ComboBoxWidget.h"
#include "gui/widgets/EditWidget.h"
#include "gui/widgets/FlashWidget.h"
#include "gui/widgets/ImageBoxWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "gui/widgets/ListWidget.h"
#include "gui/widgets/LuaWidget.h"
#include "gui/widgets/ProgressBarWidget.h"
#include "gui/widgets/RadioButtonGroupWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "gui/widgets/SliderWidget.h"
#include "gui/widgets/TabWidget.h"
#include "gui/widgets/ToolbarWidget.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <boost/core/demangle.hpp>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <typeindex>

using namespace kx;
using namespace kx::test;
using gui::CImageWidget;
using misc::Rect;
using misc::Vector;

namespace {

// One line per recorded draw: primitive, vertex count, texture size, colour, and the bounds of the positions
// and texture coordinates.
std::string DescribeDraws(const CRecordingDevice& device)
{
    // Indexed by primitiveType. Entry 0 only fills the slot before the first named kind, and
    // values from 7 up are caught where the table is read.
    static const char* const kinds[] = {"?", "points", "lines", "strip", "triangles", "tristrip", "fan"};
    std::ostringstream out;
    for (const auto& d : device.draws) {
        // The bounds start inside out, so the first vertex replaces all of them. A draw with no
        // vertices would print these start values.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
        for (uint32_t i = 0; i < d.vertexCount; ++i) {
            const platform::ScreenVertex& v = d.Vertex(i);
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
            u0 = std::min(u0, v.u), v0 = std::min(v0, v.v), u1 = std::max(u1, v.u), v1 = std::max(v1, v.v);
        }
        out << (d.primitiveType < 7 ? kinds[d.primitiveType] : "?") << " n=" << d.vertexCount;
        // Only texture stage 0 is described, and an untextured draw has no tex field. The cast
        // relies on every texture bound to the recording device being a CRecordingTexture.
        if (auto* texture = static_cast<CRecordingTexture*>(d.textures[0]))
            out << " tex=" << texture->Level(0)->desc.width << "x" << texture->Level(0)->desc.height;
        char line[160];
        // The colour is that of the first vertex, so a difference in later vertices does not show.
        // %g keeps six significant digits, which hides tiny float differences from the golden
        // text.
        std::snprintf(line, sizeof line, " color=%08X xy=%g,%g..%g,%g uv=%g,%g..%g,%g\n",
                      d.vertexCount ? d.Vertex(0).diffuse : 0, x0, y0, x1, y1, u0, v0, u1, v1);
        out << line;
    }
    return out.str();
}

// A file that cannot be opened yields an empty string, so a missing golden file appears as a text
// mismatch in the test and not as an error here.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds two small textures, a font and a place for XML documents to the drawing fixture. The image
// sizes, 16x8 for "bar" and 4x4 for "dot", enter into the expected layout and draws.
struct ScreenFixture : DrawFixture {
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    core::CTextureDeclarations declarations;
    CXmlDocs docs;

    void SetUp() override
    {
        // The base fixture comes first, so its drawing setup is in place when the textures and the
        // font are built.
        DrawFixture::SetUp();
        BuildTexturesAndFont(declarations, {{"bar", 16, 8, 0xFF0000}, {"dot", 4, 4, 0x0000FF}});
    }
    void TearDown() override
    {
        // The managers are singletons and would carry this test's fonts and textures into the next
        // one. They are reset before the base fixture is torn down.
        core::CFontManager::Instance().Reset();
        core::CTextureManager::Instance().Reset();
        DrawFixture::TearDown();
    }
};

} // namespace

TEST(WidgetFactory, StandardTypesMakeTheirClassesAndTheFirstRegistrationStays)
{
    RegisterTestWidgets();
    gui::CWidgetFactory& factory = gui::CWidgetFactory::Instance();
    EXPECT_TRUE(dynamic_cast<CImageWidget*>(factory.Create("image_widget").get()));
    EXPECT_TRUE(dynamic_cast<gui::CLabelWidget*>(factory.Create("label_widget").get()));
    EXPECT_FALSE(factory.IsRegistered("Image_widget"));
    // The refused creator makes a plain CWidget. Had it replaced the first one, the cast to
    // CImageWidget below would fail.
    EXPECT_FALSE(
        factory.Register("image_widget", [] { return static_cast<gui::CWidget*>(new gui::CWidget("", 0, 0)); }));
    EXPECT_TRUE(dynamic_cast<CImageWidget*>(factory.Create("image_widget").get())) << "still the first creator";
    // A null creator is refused at registration, so Create() never has to call one for this name.
    EXPECT_FALSE(factory.Register("empty_creator", nullptr));

    const auto names = factory.GetTypeNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    CLogCapture log;
    // An unknown name gives a null pointer and one log line, not an exception.
    EXPECT_FALSE(factory.Create("no_such_widget"));
    EXPECT_EQ(log.Count("unknown widget type \"no_such_widget\""), 1);
}

TEST(WidgetFactory, EveryStandardTypeNameMakesExactlyItsOwnClass)
{
    // typeid rather than dynamic_cast: a name wired to a subclass of the right class would pass a cast.
    struct Case {
        const char* name;
        // type_index can be copied into a table, which type_info cannot.
        std::type_index type;
    };
    const Case cases[] = {
        {"label_widget", typeid(gui::CLabelWidget)},
        {"image_widget", typeid(CImageWidget)},
        {"button_widget", typeid(gui::CButtonWidget)},
        {"checkbox_widget", typeid(gui::CCheckboxWidget)},
        {"scroll_widget", typeid(gui::CScrollWidget)},
        {"list_widget", typeid(gui::CListWidget)},
        {"combobox_widget", typeid(gui::CComboBoxWidget)},
        {"edit_widget", typeid(gui::CEditWidget)},
        {"slider_widget", typeid(gui::CSliderWidget)},
        {"tab_widget", typeid(gui::CTabWidget)},
        {"table_widget", typeid(gui::CTableWidget)},
        {"image_box_widget", typeid(gui::CImageBoxWidget)},
        {"radio_group_widget", typeid(gui::CRadioButtonGroupWidget)},
        {"progress_bar_widget", typeid(gui::CProgressBarWidget)},
        {"lua_widget", typeid(gui::CLuaWidget)},
        {"clip_widget", typeid(gui::CClipWidget)},
        {"toolbar_widget", typeid(gui::CToolbarWidget)},
        {"time_line_widget", typeid(gui::CTimeLineWidget)},
        {"transformation_widget", typeid(gui::CTransformationWidget)},
        {"tree_widget", typeid(gui::CTreeWidget)},
        {"flash_widget", typeid(gui::CFlashWidget)},
    };
    // If an earlier test in the same process has registered these names, the first creators stay,
    // so the result does not depend on test order.
    gui::RegisterStandardWidgets();
    gui::CWidgetFactory& factory = gui::CWidgetFactory::Instance();
    for (const Case& c : cases) {
        const boost::intrusive_ptr<gui::CWidget> widget = factory.Create(c.name);
        ASSERT_TRUE(widget) << c.name;
        // typeid on a reference to a polymorphic object gives the class actually created, not
        // CWidget.
        const gui::CWidget& made = *widget;
        // Comparing demangled names makes a mismatch print readable class names.
        EXPECT_EQ(boost::core::demangle(typeid(made).name()), boost::core::demangle(c.type.name())) << c.name;
    }

    // Near misses of real names are unknown too: names compare whole and case-sensitively.
    for (const char* unknown : {"Label_widget", "label", "label_widget ", ""}) {
        // A new capture for each name, so that the count of 1 covers this lookup alone.
        CLogCapture log;
        EXPECT_FALSE(factory.Create(unknown)) << '"' << unknown << '"';
        EXPECT_EQ(log.Count("unknown widget type \"" + std::string(unknown) + "\""), 1) << '"' << unknown << '"';
    }
}

TEST(WidgetFactory, TemplatesAreFoundByKeyAndIdAndAMissingOneIsLogged)
{
    CXmlDocs docs;
    // The id "big" is used by two kinds of template, so an id alone does not identify one.
    const auto& templates = docs.Load(R"(<GUITemplates>
        <label_template id="small" font="a"/><label_template id="big" font="b"/><button_template id="big"/>
      </GUITemplates>)");
    const auto& group = docs.Load(R"(<label_widget label_template="big" other_template="small"/>)");
    CLogCapture log;
    // The key serves twice: its value in the group, "big", is the id, and the key itself is the
    // element name to match. This selects the label template with font "b", not the button
    // template.
    EXPECT_EQ(gui::FindWidgetTemplate(group, templates, "label_template").GetValue("font"), "b");
    // "small" exists, but only as a label_template. A failed lookup returns the shared empty
    // group, so callers can read from the result without a null check; comparing addresses proves
    // it is that very object.
    EXPECT_EQ(&gui::FindWidgetTemplate(group, templates, "other_template"), &core::CSettingsGroup::Empty());
    // A window is read at each opening: said once, with the template of another kind that has the id.
    EXPECT_EQ(&gui::FindWidgetTemplate(group, templates, "other_template"), &core::CSettingsGroup::Empty());
    // Two failed lookups leave a single message. The line number in it counts from the opening
    // GUITemplates tag, so moving the templates in the literal above changes the expected text.
    EXPECT_EQ(log.Count("other_template \"small\" not found (there is no other_template): \"small\" is a "
                        "<label_template> (line 2): the widget keeps its defaults"),
              1)
        << log.Text();
    EXPECT_EQ(&gui::FindWidgetTemplate(group, templates, "list_template"), &core::CSettingsGroup::Empty());
    EXPECT_EQ(log.Count("list_template"), 0) << "no key, nothing to report";
}

TEST(ImageWidget, StretchModesFitTheImageIntoTheWidget)
{
    // The texture has no device behind it; the fitting needs only its size, 100x50.
    graphics::CTexture texture(nullptr, 100, 50);
    struct Case {
        // The rectangle is given as x, y, width, height inside the widget. The last field is the
        // preferred size the widget should report.
        CImageWidget::StretchType type;
        Vector<float> size;
        Rect<float> rect;
        Vector<float> preferred;
    };
    const Case cases[] = {
        {CImageWidget::StretchMaximum, {200, 200}, {0, 0, 200, 200}, {0, 0}},
        {CImageWidget::StretchProportional, {200, 200}, {0, 50, 200, 100}, {0, 0}},
        {CImageWidget::StretchOnlyDecrease, {200, 200}, {50, 75, 100, 50}, {0, 0}},
        {CImageWidget::StretchNo, {200, 200}, {50, 75, 100, 50}, {100, 50}},
        {CImageWidget::StretchOnlyDecrease, {50, 50}, {0, 12.5f, 50, 25}, {0, 0}},
        {CImageWidget::StretchType(7), {30, 40}, {0, 0, 30, 40}, {0, 0}}, // unknown modes fill
    };
    for (const Case& c : cases) {
        boost::intrusive_ptr<CImageWidget> w(new CImageWidget(graphics::CImage(&texture), "img", 0, 0));
        EXPECT_EQ(w->GetSize(), Vector<float>(100, 50)) << "a new image widget takes the image's size";
        EXPECT_TRUE(w->HasAnyFlag(gui::CBaseWidget::FlagDisabled));
        w->SetStretchType(c.type);
        w->SetSize(c.size.X, c.size.Y);
        // Proportional in 200x200 scales by min(200/100, 200/50) = 2 to 200x100 and centres it at
        // y (200 - 100) / 2 = 50. Only-decrease does not enlarge, so 100x50 sits at (50,75); in
        // 50x50 it shrinks by half to 50x25 at y 12.5.
        EXPECT_EQ(w->GetImage().GetRect(), c.rect) << int(c.type);
        // Of these modes only StretchNo asks the layout for the image's own size, as the others
        // adapt to the size they are given.
        EXPECT_EQ(w->GetPreferredSize(), c.preferred) << int(c.type);
    }

    // Without a texture the proportional mode cannot scale and centres the empty rectangle.
    boost::intrusive_ptr<CImageWidget> empty(new CImageWidget);
    empty->SetStretchType(CImageWidget::StretchProportional);
    empty->SetSize(10, 20);
    // A zero-sized image centred in 10x20 lands at (10/2, 20/2) = (5,10). A scale computed from
    // its zero width would not be a finite number.
    EXPECT_EQ(empty->GetImage().GetRect(), Rect<float>(5, 10, 0, 0));
}

using ImageScreen = ScreenFixture;

TEST_F(ImageScreen, AScreenFromXmlDrawsTheGoldenFrame)
{
    auto window = LoadWindow(
        docs, R"(
        <window x="50" y="60">
          <vbox align="start">
            <hbox width="300" height="100" align="center"><insets left="10" right="10" top="10" bottom="10"/>
              <image_widget id="bar" image="bar"/>
              <image_widget id="wide" image="bar" flex="1" height="40"/>
              <image_widget id="dot" image="dot" width="20" height="20" color="#128 255 255 255"/>
              <image_widget id="missing" image="nowhere" width="5" height="5"/>
            </hbox>
            <label_widget id="caption" label_template="caption" text="AB AB AB" width="200" height="10"
                          multi_string_flag="true" justification="center" color="#255 0 255 0"/>
          </vbox>
        </window>)",
        R"(<GUITemplates><label_template id="caption" font="labelfont" label_underline="true"/></GUITemplates>)");
    // The bounds checked below are valid only after this call has laid out the window.
    window->SetSize(300, 130);
    EXPECT_EQ(Bounds(*window, "bar"), Rect<float>(10, 46, 16, 8)) << "declared without a size: the image's";
    // The insets leave 300 - 20 = 280 across. The fixed widths 16, 20 and 5 are taken off, and the
    // flexible image gets the remaining 239. Vertically the content runs from 10 to 90, so a
    // height of 40 is centred at y 30. The image that cannot be found still takes up its declared
    // 5.
    EXPECT_EQ(Bounds(*window, "wide"), Rect<float>(26, 30, 239, 40));
    EXPECT_EQ(Bounds(*window, "dot"), Rect<float>(265, 40, 20, 20));
    EXPECT_EQ(Bounds(*window, "caption"), Rect<float>(0, 100, 200, 20)) << "the label grew to its text's height";

    Frame([&] { window->Draw(renderer.get()); });
    const std::string drawn = DescribeDraws(*api->Device());
    const std::string golden = std::string(kx::test::SourceDir()) + "/tests/gui/data/image_screen.golden";
    // With this variable set, the golden file is rewritten from the current output before the
    // comparison, so the test then compares the output with itself. Look over the changed file
    // before keeping it.
    if (std::getenv("KX_UPDATE_GOLDEN"))
        kx::test::WriteFile(golden, std::string_view(drawn));
    EXPECT_EQ(drawn, ReadText(golden));
}

TEST_F(ImageScreen, AnEffectThatEndsInItsUpdateStillDrawsThatFrame)
{
    // Counts the draw calls that reach the effect while still passing them on, so the position
    // change is applied as usual.
    struct CCountingEffect : gui::CPositionChangeEffect {
        using CPositionChangeEffect::CPositionChangeEffect;
        bool PreDrawWidget(const gui::CBaseWidget& w, graphics::CRenderer* r) override
        {
            ++draws;
            return CPositionChangeEffect::PreDrawWidget(w, r);
        }
        int draws = 0;
    };
    boost::intrusive_ptr<CImageWidget> image(new CImageWidget("dot", "dot", 0, 0));
    boost::intrusive_ptr<CCountingEffect> effect(new CCountingEffect({5, 5}, 0, 0, nullptr));
    image->AddEffect(effect);
    // These arguments let the effect finish in its first update. It is dead afterwards but still
    // in the widget's list, because dead effects are dropped at the start of an update, before
    // this one had ended.
    image->Update();
    ASSERT_TRUE(effect->IsDead());
    Frame([&] { image->Draw(renderer.get()); });
    EXPECT_EQ(effect->draws, 1);
    const auto quads = Drawn(platform::PrimitiveType::TriangleList);
    ASSERT_FALSE(quads.empty());
    // The image itself is at 0, so x = 5 comes from the effect alone. Dropping a dead effect
    // before drawing would put the quad at -0.5 for this frame.
    EXPECT_EQ(quads[0].x, 5 - 0.5f) << "drawn where the effect put it (device pixel centres at .5)";
    // The next update finds the effect already dead and removes it.
    image->Update();
    EXPECT_TRUE(image->GetEffects().empty());
}
