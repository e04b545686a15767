// The sample game's menu: its window from properties/gui.xml and guitemplates.xml, its handler table from
// scripts/menu.lua; button presses and scroll bar changes move the progress bar through the script.

#include "LuaWindowFixture.h"

#include "core/settings/Settings.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "gui/widgets/ProgressBarWidget.h"
#include "gui/widgets/ScrollWidget.h"

#include <fstream>
#include <sstream>

using namespace kx;
using namespace kx::test;

namespace {

// Runs the menu script in a Lua host named "main" before the window is loaded, so the DemoMenu
// table the window names is already there. The test then drives the real widgets and reads the
// result from the progress bar, the title and the script's own globals.
struct DemoMenuTest : ::testing::Test {
    CRecordingLua lua{"main"};
    core::CSettings gui, templates;
    boost::intrusive_ptr<gui::CWindow> menu;

    void SetUp() override
    {
        gui::RegisterStandardWidgets();
        // The sound player is process-wide, so an empty one is set for the test and TearDown takes
        // it away again.
        gui::CWidgetSounds::SetPlayer([](const gui::CWidgetSounds::Name&) {});
        ASSERT_TRUE(lua.Run(DemoFile("scripts/menu.lua")));
        const std::string guiXml = DemoFile("properties/gui.xml"),
                          templatesXml = DemoFile("properties/guitemplates.xml");
        ASSERT_TRUE(gui.LoadXmlBuffer(guiXml.data(), guiXml.size()));
        ASSERT_TRUE(templates.LoadXmlBuffer(templatesXml.data(), templatesXml.size()));
        const core::CSettingsGroup& group = gui.GetChild("GUI").GetChildByAttribute("window", "id", "demo_menu");
        // A failed look-up gives the shared empty group and not a null, so the address is
        // compared. Without this check a renamed window would only show up later as missing
        // widgets.
        ASSERT_NE(&group, &core::CSettingsGroup::Empty());
        menu = new gui::CWindow();
        menu->Load(group, templates.GetChild("GUITemplates"));
        menu->UpdateLayout();
    }
    void TearDown() override { gui::CWidgetSounds::SetPlayer({}); }
    template <class T>
    T& Get(const char* id)
    {
        // A missing id and a widget of another type both end as null here, and the exception then
        // fails the test with the id as its message.
        auto* widget = dynamic_cast<T*>(menu->GetWidget(id, true).get());
        if (!widget)
            throw std::runtime_error(id);
        return *widget;
    }
};

TEST_F(DemoMenuTest, ButtonsAndTheScrollBarDriveTheProgressBar)
{
    EXPECT_EQ(menu->GetOverloadTable(), "DemoMenu");
    EXPECT_TRUE(menu->IsCanDrag());
    auto& bar = Get<gui::CProgressBarWidget>("progress");
    auto& scroll = Get<gui::CScrollWidget>("volume");
    EXPECT_EQ(scroll.GetValue(), 50);
    EXPECT_EQ(Get<gui::CButtonWidget>("locked").GetButtonState(), gui::CButtonWidget::StateDisabled);

    menu->Update(); // the first frame brings the bar to the scroll bar's place, and the title fades in saying so
    EXPECT_FLOAT_EQ(bar.GetValue(), 0.5f);
    auto& title = Get<gui::CLabelWidget>("menu_title");
    EXPECT_EQ(title.GetText(), u"Menu: bar at 50%");
    // The fade has only been started, so the title already has its new text and one effect but is
    // still fully transparent.
    EXPECT_EQ(title.GetColor().a, 0);
    EXPECT_EQ(title.GetEffects().size(), 1u);
    Get<gui::CButtonWidget>("reset").OnButtonPressed();
    EXPECT_EQ(bar.GetValue(), 0);
    EXPECT_EQ(title.GetText(), u"Menu: bar at 0%");
    // The two presses together take the bar from 0 to 0.5.
    Get<gui::CButtonWidget>("play").OnButtonPressed();
    Get<gui::CButtonWidget>("play").OnButtonPressed();
    EXPECT_FLOAT_EQ(bar.GetValue(), 0.5f);
    scroll.SetValue(100);
    EXPECT_EQ(bar.GetValue(), 1);
    // The scroll bar goes from 100 to 90, which the script turns into 0.9 for the bar.
    scroll.OnMouseWheel({1, 1}, 2, 0, false); // 2 steps of 5 towards 0
    EXPECT_FLOAT_EQ(bar.GetValue(), 0.9f);
    // Read before and after the key, so the single press is seen to count exactly once.
    EXPECT_EQ(lua.Global("DemoMenu.keys"), "0");
    menu->OnKeyDown(10001, 0, 0, false);
    EXPECT_EQ(lua.Global("DemoMenu.keys"), "1");
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

} // namespace
