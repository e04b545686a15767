// One window holding an edit, a check box, a radio group, a list, a combo box, a slider, a tab, a clip and a
// Flash widget, loaded with their templates and drawn in a real OpenGL window; the parts are read back at a few
// points.

#include "FormsFixture.h"

#include "anim/ClipsLoader.h"
#include "core/time/TimeManager.h"
#include "gui/BaseWindow.h"
#include "gui/widgets/ClipWidget.h"
#include "gui/widgets/ComboBoxWidget.h"
#include "gui/widgets/ListWidget.h"
#include "gui/widgets/RadioButtonGroupWidget.h"
#include "gui/widgets/TabWidget.h"
#include "tests/support/GLRendererHost.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/core/HandClock.h"

#include <memory>

using namespace kx;
using namespace kx::test;

namespace {

constexpr int Width = 512, Height = 384;

// A pixel read back and the colour expected there.
struct Probe {
    const char* what;
    int x, y;
    uint32_t rgb;
};

struct FormsPixelTest : FormsFixture {
    std::unique_ptr<CGLTestWindow> window;
    std::unique_ptr<CGLRendererHost> host;
    std::unique_ptr<graphics::CRenderer> renderer;

    void SetUp() override
    {
        window = std::make_unique<CGLTestWindow>(Width, Height);
        if (!window->Ready())
            GTEST_SKIP() << "no display: " << window->Error();
        host = std::make_unique<CGLRendererHost>(window->Window());
        renderer = std::make_unique<graphics::CRenderer>();
        renderer->SetHost(host.get());
        renderer->SetSourceResolution(Width, Height);
        ASSERT_TRUE(renderer->InitWindow(false, true, Width, Height));
        FormsFixture::SetUp();
    }
    // A control from its element through the factory, loaded with the form templates.
    boost::intrusive_ptr<gui::CWidget> Control(const char* xml)
    {
        const core::CSettingsGroup& group = docs.Load(xml);
        auto control = gui::CWidgetFactory::Instance().Create(gui::CWidgetFactory::TypeName(group.GetId().view()));
        EXPECT_TRUE(control) << xml;
        if (control)
            control->Load(group, *templates);
        return control;
    }
    uint32_t DrawAndRead(gui::CBaseWidget& screen, int x, int y)
    {
        if (!renderer->BeginScene())
            return 0xDEAD;
        renderer->Clear(graphics::Color(255, 0, 0, 0));
        screen.Draw(renderer.get());
        const uint32_t rgb = ReadBackPixel(*renderer, x, y);
        renderer->EndScene();
        return rgb;
    }
    void TearDown() override
    {
        FormsFixture::TearDown();
        renderer.reset();
        host.reset();
        window.reset();
    }
};

} // namespace

TEST_F(FormsPixelTest, EachControlDrawsItsPartsWhereItsLayoutPutsThem)
{
    // Each control from its element through the factory, placed by its "x" and "y" (no layout box moves them).
    boost::intrusive_ptr<gui::CBaseWindow> screen(new gui::CBaseWindow("forms"));
    screen->SetSize(Width, Height);
    const char* const elements[] = {
        R"(<checkbox_widget id="check" x="10" y="10" checkbox_template="box" text="ABAB" checked="true"/>)",
        R"(<slider_widget id="slider" x="10" y="50" slider_template="slider" value="0.5"/>)",
        R"(<list_widget id="list" x="10" y="80" list_template="list"><strings><string text="A"/><string text="B"/>
             </strings></list_widget>)",
        R"(<combobox_widget id="combo" x="130" y="80" combobox_template="combo"><strings><string text="A"/>
             </strings></combobox_widget>)",
        R"(<radio_group_widget id="radio" x="300" y="10" checkbox_template="right_box"><buttons><b caption="A"/>
             <b caption="B"/></buttons></radio_group_widget>)",
        R"(<tab_widget id="tabs" x="150" y="200" tab_template="tabs"><tabs><tab caption="AAAA"/><tab caption="BB"/>
             </tabs></tab_widget>)",
        R"(<edit_widget id="edit" x="10" y="200" edit_template="edit" text="AB"/>)",
    };
    const auto make = [&](const char* xml) { return Control(xml); };
    for (const char* xml : elements) {
        auto control = make(xml);
        ASSERT_TRUE(control);
        screen->AddWidget(control);
    }
    // A frame first (a new time manager's first step may be any length), then the radio group's marks fade in
    // and out within 5 ms.
    kx::test::CHandClock clock;
    core::CTimeManager::Instance().Update();
    screen->Update();
    static_cast<gui::CRadioButtonGroupWidget*>(screen->GetWidget("radio").get())->Check(1);
    clock.Advance(10);
    core::CTimeManager::Instance().Update();
    screen->Update();
    // A clip whose picture slides from the left to the right end of its 60 x 20 view in a second, already at its
    // end when it joins the window: joining restarts it. Beside it a Flash widget, which shows nothing.
    kx::test::WriteFile("properties/clips.xml", std::string_view(R"(<?xml version="1.0"?><Clips>
      <Clip id="slide" x="0" y="0" w="60" h="20"><image id="fill" i_id="clip_fill" vis="true" p="10 10">
        <kp t="0" p="10 10" py="-10 -10 10 -10 10 10 -10 10" a="0" c="-1" itpl="true"/>
        <kp t="1000" p="50 10" py="-10 -10 10 -10 10 10 -10 10" a="0" c="-1"/></image></Clip></Clips>)"));
    misc::anim::CClipsLoader::Instance().Load();
    auto clip = make(R"(<clip_widget id="clip" x="10" y="260" clip="slide"/>)");
    ASSERT_TRUE(clip);
    misc::anim::CClip& playing = static_cast<gui::CClipWidget*>(clip.get())->GetClip();
    playing.Play();
    playing.SetTime(1000);
    screen->AddWidget(clip);
    auto flash = make(R"(<flash_widget id="movie" x="10" y="300" width="60" height="20"/>)");
    ASSERT_TRUE(flash);
    screen->AddWidget(flash);
    screen->Update();

    ASSERT_TRUE(renderer->BeginScene());
    renderer->Clear(graphics::Color(255, 0, 0, 0));
    screen->Draw(renderer.get());
    const Probe probes[] = {
        {"check box: the box right of its text", 10 + 47, 10 + 2, 0xFF0000},
        {"check box: the mark", 10 + 55, 10 + 10, 0x00FF00},
        {"check box: beside the box", 10 + 70, 10 + 10, 0x000000},
        {"slider: the track", 10 + 30, 50 + 8, 0x0000FF},
        {"slider: the thumb at one half", 10 + 100, 50 + 8, 0xFFFF00},
        {"list: the selection behind line 0", 10 + 2, 80 + 10, 0x00FF00},
        {"list: the background", 10 + 50, 80 + 60, 0x202020},
        {"combo box: the caption's text", 130 + 5, 80 + 10, 0xFFFFFF},
        {"combo box: the back under the caption", 130 + 100, 80 + 10, 0x303060},
        {"combo box: the drop-down button", 130 + 130, 80 + 10, 0x00FFFF},
        {"combo box: the closed list is not drawn", 130 + 50, 80 + 60, 0x000000},
        {"radio group: box 1", 300 + 2, 10 + 22, 0xFF0000},
        {"radio group: the mark of box 1", 300 + 10, 10 + 30, 0x00FF00},
        {"radio group: box 0 without a mark", 300 + 10, 10 + 10, 0xFF0000},
        {"tab: the background under the panels", 150 + 150, 200 + 100, 0x603000},
        {"tab: the caption of the first tab", 150 + 12, 200 + 10, 0xFFFFFF},
        {"tab: above the second tab", 150 + 45, 200 - 2, 0x000000},
        {"edit: the first letter", 10 + 8, 200 + 12, 0xFFFFFF},
        {"edit: the background", 10 + 100, 200 + 12, 0x303060},
        {"clip: the picture back at the start", 10 + 5, 260 + 10, 0xFF00FF},
        {"clip: not at the end it had reached", 10 + 50, 260 + 10, 0x000000},
        {"flash widget: nothing drawn", 10 + 30, 300 + 10, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(ReadBackPixel(*renderer, p.x, p.y), p.rgb) << p.what;
    renderer->EndScene();
    misc::anim::CClipsLoader::Instance().Release();
}

TEST_F(FormsPixelTest, AnOpenDropDownListCoversTheWidgetsAfterItAndTakesTheirClicks)
{
    // The combo box comes first, so the list and the tab panel after it lie in front of it and over the place
    // where its list opens.
    boost::intrusive_ptr<gui::CBaseWindow> screen(new gui::CBaseWindow("forms"));
    screen->SetSize(Width, Height);
    auto comboWidget = Control(R"(<combobox_widget id="combo" x="10" y="10" combobox_template="drop_combo"><strings>
        <string text="A"/><string text="B"/><string text="C"/><string text="D"/><string text="E"/></strings>
        </combobox_widget>)");
    auto listWidget = Control(R"(<list_widget id="list" x="10" y="60" list_template="list"><strings>
        <string text="A"/><string text="B"/></strings></list_widget>)");
    auto tabWidget = Control(R"(<tab_widget id="tabs" x="50" y="90" tab_template="tabs"><tabs><tab caption="AAAA"/>
        <tab caption="BB"/></tabs></tab_widget>)");
    ASSERT_TRUE(comboWidget && listWidget && tabWidget);
    for (const auto& w : {comboWidget, listWidget, tabWidget})
        screen->AddWidget(w);
    auto* combo = static_cast<gui::CComboBoxWidget*>(comboWidget.get());
    auto* list = static_cast<gui::CListWidget*>(listWidget.get());
    auto* tabs = static_cast<gui::CTabWidget*>(tabWidget.get());

    // The colours with the list closed.
    const Probe probes[] = {
        {"over the list", 90, 85, 0x202020},
        {"over the list and the tab panel", 90, 125, 0x603000},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(DrawAndRead(*screen, p.x, p.y), p.rgb) << "closed, " << p.what;

    combo->ShowList(true);
    ASSERT_EQ(screen->GetRaised(), combo);
    for (const Probe& p : probes)
        EXPECT_EQ(DrawAndRead(*screen, p.x, p.y), 0x00A0A0u) << "open, " << p.what;

    // A press and release on line 3 (lines of 20 pixels below the 20-pixel caption), where the list and the tab
    // panel cover it, as the widget manager delivers them.
    const gui::CWidget* line = combo->GetList()->GetLineLabel(3);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->GetSize().Y, 20);
    const gui::CBaseWidget::IntVector at{90, 10 + 20 + 3 * 20 + 10};
    for (bool broadcast : {false, true})
        screen->OnMouseDown(at, gui::CBaseWidget::LeftButton, 0, broadcast);
    for (bool broadcast : {false, true})
        screen->OnMouseUp(at, gui::CBaseWidget::LeftButton, 0, broadcast);
    EXPECT_EQ(combo->GetSelectedLine(), 3);
    EXPECT_EQ(combo->GetCaptionText(), u"D");
    EXPECT_FALSE(combo->IsListOpen());
    EXPECT_EQ(screen->GetRaised(), nullptr);
    EXPECT_EQ(list->GetSelectedLine(), 0) << "the list under the drop-down took the press";
    EXPECT_EQ(tabs->GetSelectedPanel(), 0);
    EXPECT_EQ(DrawAndRead(*screen, 90, 85), 0x202020u) << "closed again, the list in front shows";

    // A combo box removed while its list is open is no longer drawn above the others or offered the pointer.
    combo->ShowList(true);
    screen->RemoveWidget(comboWidget.get());
    screen->PurgeDeadWidgets();
    EXPECT_EQ(screen->GetRaised(), nullptr);
    EXPECT_EQ(DrawAndRead(*screen, 90, 85), 0x202020u);
}

TEST_F(FormsPixelTest, AWindowDrawsClipWidgetsWhereTheirXAndYPlaceThem)
{
    // Two clips of their own size, each a 20 x 20 picture in its middle, placed by "x" and "y" alone in a window
    // loaded from its element, as a loading window holds them.
    kx::test::WriteFile("properties/clips.xml", std::string_view(R"(<?xml version="1.0"?><Clips>
      <Clip id="ring" x="0" y="0" w="40" h="40"><image id="fill" i_id="clip_fill" vis="true" p="20 20">
        <kp t="0" p="20 20" py="-10 -10 10 -10 10 10 -10 10" a="0" c="-1"/></image></Clip>
      <Clip id="bar" x="0" y="0" w="80" h="20"><image id="fill" i_id="clip_fill" vis="true" p="40 10">
        <kp t="0" p="40 10" py="-10 -10 10 -10 10 10 -10 10" a="0" c="-1"/></image></Clip></Clips>)"));
    misc::anim::CClipsLoader::Instance().Load();
    auto screen = LoadWindow(docs, R"(<window>
        <clip_widget id="ring" clip="ring" x="300" y="100"/>
        <clip_widget id="bar" clip="bar" x="150" y="300"/>
      </window>)",
                             FormTemplates());
    screen->SetSize(Width, Height);
    screen->Update();
    const Probe probes[] = {
        {"ring: the picture", 300 + 20, 100 + 20, 0xFF00FF},
        {"ring: its clip's corner, outside the picture", 300 + 5, 100 + 5, 0x000000},
        {"ring: below the clip", 300 + 20, 100 + 45, 0x000000},
        {"bar: the picture", 150 + 40, 300 + 10, 0xFF00FF},
        {"bar: left in its clip", 150 + 20, 300 + 10, 0x000000},
        {"the window's left edge, at the ring's height", 5, 100 + 20, 0x000000},
        {"the window's left edge, at the bar's height", 5, 300 + 10, 0x000000},
        {"the window's top left", 20, 20, 0x000000},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(DrawAndRead(*screen, p.x, p.y), p.rgb) << p.what;
    misc::anim::CClipsLoader::Instance().Release();
}
