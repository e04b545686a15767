// The sample game's options windows keep the player's volumes and screen mode in the game options: a change through
// their controls is applied and saved, and the next start reads it back from the saves folder; a dragged volume
// slider writes the options once per change it makes.

#include "LuaWindowFixture.h"
#include "tests/gui/GuiAssets.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include "bindings/game/GameBinder.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"
#include "game/player/PlayerData.h"
#include "game/player/options/GameOptions.h"
#include "game/player/profiles/ProfileManager.h"
#include "gui/widgets/ComboBoxWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/SliderWidget.h"
#include "platform/WindowMessage.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace kx;
using namespace kx::test;

namespace {

// The window of the given id from the sample's properties/gui.xml.
boost::intrusive_ptr<gui::CWindow> DemoWindow(core::CSettings& gui, core::CSettings& templates, const char* id)
{
    const std::string guiXml = DemoFile("properties/gui.xml"), templatesXml = DemoFile("properties/guitemplates.xml");
    EXPECT_TRUE(gui.LoadXmlBuffer(guiXml.data(), guiXml.size()));
    EXPECT_TRUE(templates.LoadXmlBuffer(templatesXml.data(), templatesXml.size()));
    boost::intrusive_ptr<gui::CWindow> window(new gui::CWindow());
    window->Load(gui.GetChild("GUI").GetChildByAttribute("window", "id", id), templates.GetChild("GUITemplates"));
    window->UpdateLayout();
    return window;
}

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
        // The lists show their lines only in a font: the demo's is the test's label font here. The sliders' parts
        // have the demo's sizes.
        BuildTexturesAndFont(textures, {{"form_track", 200, 8, 0x404040}, {"form_thumb", 16, 20, 0xC0C0C0}});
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
        window = DemoWindow(gui, templates, "demo_options");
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

// The game's own options window (scripts/game.lua): a drag of the sound slider, fed to the widget manager as the
// window system sends it, writes the options once per move that changes the volume and not on the release that
// repeats it; the players' file is not written.
TEST_F(DemoOptionsTest, ADraggedVolumeWritesTheOptionsOncePerChange)
{
    ASSERT_TRUE(lua.Run(DemoFile("scripts/game.lua")));
    core::CSettings gameGui, gameTemplates;
    boost::intrusive_ptr<gui::CWindow> options = DemoWindow(gameGui, gameTemplates, "game_options");
    game::CProfileManager::Instance().CreateProfile(u"Ann", true);
    ASSERT_FALSE(std::filesystem::exists(saves / "saves.xml"));
    gui::CWidgetManager& manager = gui::CWidgetManager::Instance();
    manager.SetViewport({0, 0, 1024, 576}, {1, 1});
    manager.SetMainWindow(options);
    manager.SwitchWindow();
    // The window takes input once its show effect has played, which the test's clock does not run.
    options->RemFlags(gui::CBaseWidget::FlagDisabled);
    auto* sound = dynamic_cast<gui::CSliderWidget*>(options->GetWidget("sound", true).get());
    ASSERT_NE(sound, nullptr);
    game::CGameOptions::Instance().SetSoundVolume(50);
    sound->SetValue(0.5f, false);
    const misc::Vector<float> corner = sound->GetThumb()->GetAbsPos(true), size = sound->GetThumb()->GetSize();
    const misc::Vector<float> thumb(corner.X + size.X / 2, corner.Y + size.Y / 2);
    const auto send = [&](uint32_t message, int dx) {
        manager.HandleWindowMessage(nullptr, message,
                                    message == core::MsgLButtonUp ? 0u : uint32_t(core::MouseKeyLButton),
                                    core::MakeLParam(int(thumb.X) + dx, int(thumb.Y)));
    };
    CLogCapture log;
    send(core::MsgLButtonDown, 0);
    ASSERT_TRUE(sound->IsDragging());
    send(core::MsgMouseMove, 0);
    send(core::MsgMouseMove, 20);
    send(core::MsgMouseMove, 40);
    send(core::MsgLButtonUp, 40);
    EXPECT_FALSE(sound->IsDragging());
    EXPECT_GT(sound->GetValue(), 0.5f);
    EXPECT_EQ(log.Count("options music"), 2) << "the two moves that changed the volume";
    EXPECT_FLOAT_EQ(game::CGameOptions::Instance().GetSoundVolume(), sound->GetValue() * 100);
    EXPECT_TRUE(std::filesystem::exists(saves / "options.xml"));
    EXPECT_FALSE(std::filesystem::exists(saves / "saves.xml")) << "the players' file holds no options";
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    manager.Shutdown();
}

} // namespace
