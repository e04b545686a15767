// The sample game's options window keeps the player's music volume and screen mode in the game options: a change
// through its controls is applied and saved, and the next start reads it back from the saves folder.

#include "LuaWindowFixture.h"
#include "tests/gui/GuiAssets.h"
#include "tests/support/core/ScratchFolder.h"

#include "bindings/game/GameBinder.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"
#include "game/player/PlayerData.h"
#include "game/player/options/GameOptions.h"
#include "game/player/profiles/ProfileManager.h"
#include "gui/widgets/ComboBoxWidget.h"
#include "gui/widgets/SliderWidget.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace kx;
using namespace kx::test;

namespace {

struct DemoOptionsTest : ::testing::Test {
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    core::CTextureDeclarations textures;
    CRecordingLua lua{"main"};
    core::CSettings gui, templates;
    boost::intrusive_ptr<gui::CWindow> window;
    // The saves folder lies outside the game folder, made by the player's data as the game makes it.
    kx::test::CScratchFolder home{kx::test::CScratchFolder::Stay, "kx_demo_options"};
    const std::filesystem::path saves = home / "saves";

    void SetUp() override
    {
        // The lists show their lines only in a font: the demo's is the test's label font here.
        BuildTexturesAndFont(textures, {});
        const std::string fonts =
            R"(<?xml version="1.0"?><fonts><font id="basefont" image="font_sheet" file="fonts/label.xml"/></fonts>)";
        core::CResourceDeclarations declarations;
        declarations.Load(fonts.data(), fonts.size(), nullptr);
        core::CFontManager::Instance().LoadGroup(declarations, nullptr);
        game::CProfileManager::Instance().Clear();
        game::OpenPlayerData(saves, 1024, 576);
        bindings::BindGame(lua);
        gui::RegisterStandardWidgets();
        gui::CWidgetSounds::SetPlayer([](const gui::CWidgetSounds::Name&) {});
        ASSERT_TRUE(lua.Run(DemoFile("scripts/options.lua")));
        const std::string guiXml = DemoFile("properties/gui.xml"),
                          templatesXml = DemoFile("properties/guitemplates.xml");
        ASSERT_TRUE(gui.LoadXmlBuffer(guiXml.data(), guiXml.size()));
        ASSERT_TRUE(templates.LoadXmlBuffer(templatesXml.data(), templatesXml.size()));
        window = new gui::CWindow();
        window->Load(gui.GetChild("GUI").GetChildByAttribute("window", "id", "demo_options"),
                     templates.GetChild("GUITemplates"));
        window->UpdateLayout();
    }
    void TearDown() override
    {
        core::CFontManager::Instance().Reset();
        core::CTextureManager::Instance().Reset();
        gui::CWidgetSounds::SetPlayer({});
        game::CProfileManager::Instance().Clear();
    }
    template <class T>
    T& Get(const char* id)
    {
        auto* widget = dynamic_cast<T*>(window->GetWidget(id, true).get());
        if (!widget)
            throw std::runtime_error(id);
        return *widget;
    }
};

TEST_F(DemoOptionsTest, TheVolumeAndScreenChoicesAreSavedAndReadBackAtTheNextStart)
{
    game::CGameOptions& options = game::CGameOptions::Instance();
    options.SetMusicVolume(40);
    options.SetFullScreenMode(false);
    window->Update(); // the first frame shows the options
    auto& volume = Get<gui::CSliderWidget>("volume");
    auto& screen = Get<gui::CComboBoxWidget>("screen");
    EXPECT_FLOAT_EQ(volume.GetValue(), 0.4f);
    EXPECT_EQ(screen.GetSelectedLine(), 0);
    EXPECT_EQ(game::CProfileManager::Instance().GetCurrentProfile(), nullptr) << "showing changes nothing";

    volume.SetValue(0.25f, true);
    screen.SelectLine(1, true);
    EXPECT_FLOAT_EQ(options.GetMusicVolume(), 25);
    EXPECT_TRUE(options.GetFullScreenMode());
    const game::CProfile* player = game::CProfileManager::Instance().GetCurrentProfile();
    ASSERT_NE(player, nullptr) << "the first change makes a profile to keep the options in";
    EXPECT_EQ(player->GetName(), u"Player");
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();

    // The next start: the options file and the saves, read by new objects.
    game::CGameOptions next(core::CSettingsGroup::Empty());
    next.SetFolder(misc::Utf8ToWide(saves.string()));
    next.Load();
    next.SelectProfileOptions(player->GetGUID());
    EXPECT_FLOAT_EQ(next.GetMusicVolume(), 25);
    EXPECT_TRUE(next.GetFullScreenMode());
    game::CProfileManager profiles;
    profiles.SetSavesFolder(misc::Utf8ToWide(saves.string()));
    profiles.Load();
    ASSERT_NE(profiles.GetCurrentProfile(), nullptr);
    EXPECT_EQ(profiles.GetCurrentProfile()->GetGUID(), player->GetGUID());
}

} // namespace
