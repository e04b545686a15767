// The frame counter's settings: which games show it and with which font.

#include "game/render/FrameCounter.h"
#include "core/settings/Settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameCounter, SettingsChooseWhetherAndWithWhichFont)
{
    struct Case {
        const char* attributes;
        bool enabled;
        const char* font;
    };
    // An empty show_fps_font gives the same font as an absent one, and the font name is set even
    // while the counter stays off.
    const Case cases[] = {
        {"", false, "basefont"},
        {"show_fps=\"true\"", true, "basefont"},
        {"show_fps=\"True\"", false, "basefont"}, // booleans are the exact text "true"
        {"show_fps=\"true\" show_fps_font=\"\"", true, "basefont"},
        {"show_fps=\"true\" show_fps_font=\"title\"", true, "title"},
    };
    for (const Case& c : cases) {
        // The attributes are pasted in as written, so the first case reads a bare settings
        // element.
        const std::string xml =
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<game><settings ") + c.attributes + "/></game>";
        kx::core::CSettings settings;
        ASSERT_TRUE(settings.LoadXmlBuffer(xml.data(), xml.size())) << xml;
        game::CFrameCounter counter;
        // The settings element lies below the root element "game", so the lookup passes true to
        // search deeper than the top level.
        counter.Configure(settings.GetChild("settings", true));
        EXPECT_EQ(counter.IsEnabled(), c.enabled) << c.attributes;
        EXPECT_STREQ(counter.GetFontName(), c.font) << c.attributes;
    }
}

} // namespace
