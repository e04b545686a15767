// The game's first screen: the window named by "start_screen" is built from the GUI group through the widget
// factory, sized to the design resolution and made the next window; a missing one is reported.

#include "game/screens/StartScreen.h"
#include "core/settings/Settings.h"
#include "core/time/TimeManager.h"
#include "gui/BaseWindow.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetManager.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ASSERT_TRUE returns only from this helper, so after a failed load the calling test still runs on
// and fails later as well.
void Load(kx::core::CSettings& settings, const std::string& xml)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + xml;
    ASSERT_TRUE(settings.LoadXmlBuffer(text.data(), text.size()));
}

} // namespace

TEST(StartScreen, TheNamedWindowIsBuiltThroughTheFactoryAndBecomesTheNextWindow)
{
    kx::gui::RegisterStandardWidgets();
    kx::core::CSettings settings;
    Load(settings, R"(<game><settings start_screen="menu"/></game>)");
    // "other" comes first so that taking the first window instead of the named one would fail the
    // id check below.
    Load(settings, R"(<GUI><window id="other"/><window id="menu"><hbox flex="1" align="center">
        <image_widget id="a" width="10" height="10"/><label_widget id="b" label_template="t" width="30"/>
        <image_widget id="c" flex="1" height="10"/></hbox></window></GUI>)");
    Load(settings, R"(<GUITemplates><label_template id="t" label_font_scale="2"/></GUITemplates>)");
    // The clock stands at 0, so no time passes for the fade-in and the window can be checked in
    // its starting state.
    kx::core::CTimeManager time([] { return 0.0; });

    ASSERT_TRUE(game::ShowStartScreen(settings, {200, 100}, time.GetRootGroup()));
    const auto window = kx::gui::CWidgetManager::Instance().GetPendingWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetId(), kx::gui::CBaseWidget::Id("menu"));
    EXPECT_EQ(window->GetSize(), kx::misc::Vector<float>(200, 100));
    // The two images and the label make three; the hbox only arranges them and is not counted.
    EXPECT_EQ(window->GetWidgets().size(), 3u);
    const auto c = window->GetWidget("c");
    ASSERT_TRUE(c);
    // a is 10 wide and b is 30, so c starts at 10 + 30 = 40 and its flex takes the remaining 200 -
    // 40 = 160.
    EXPECT_EQ(c->GetOffset().X, 40);
    EXPECT_EQ(c->GetSize().X, 160) << "the flexible image takes the rest of the row";
    EXPECT_EQ(window->GetColor().a, 0) << "it fades in from transparent";
    EXPECT_EQ(window->GetEffects().size(), 1u);
    kx::gui::CWidgetManager::Instance().Shutdown();

    // The capture has to exist before the failing call, or its message would be missed.
    kx::test::CLogCapture log;
    kx::core::CSettings missing;
    Load(missing, R"(<game><settings start_screen="nowhere"/></game>)");
    EXPECT_FALSE(game::ShowStartScreen(missing, {200, 100}, nullptr));
    EXPECT_EQ(log.Count("start screen \"nowhere\" is not a window"), 1);
    // With no settings loaded there is no start_screen at all, which also returns false.
    kx::core::CSettings none;
    EXPECT_FALSE(game::ShowStartScreen(none, {200, 100}, nullptr));
}
