// The sample game's garden level from its own files: properties/quest.xml built into the quest image, the window
// "quest_window" of properties/gui.xml, the texts of properties/strings.xml and the rules of
// scripts/game_engine/quest.lua must name the same things, or the game breaks half-way; and the showcase menu's
// "Play scene" asks for the level.

#include "tests/gui/lua/LuaWindowFixture.h"
#include "tests/quest/flow/QuestFlowFixtures.h"

#include "bindings/quest/QuestBinder.h"
#include "core/text/TextConversion.h"
#include "gui/WidgetFactory.h"
#include "gui/widgets/ButtonWidget.h"
#include "quest/QuestData.h"
#include "quest/scripts/LevelScripts.h"
#include "quest/widgets/ObjectsBoxWidget.h"
#include "quest/widgets/QuestWidgets.h"
#include "quest/widgets/SceneWidget.h"

#include <set>

namespace {

std::string DemoFile(const char* path)
{
    const char* root = std::getenv("KX_SOURCE_DIR");
    return kx::test::ReadBytes(std::filesystem::path(root ? root : ".") / "samples/demo" / path);
}

std::string g_requested;
bool Request(const std::string& id)
{
    g_requested = id;
    return true;
}

TEST(DemoScene, TheLevelTheWindowTheTextsAndTheRulesNameTheSameThings)
{
    kx::gui::RegisterStandardWidgets();
    qe::RegisterQuestWidgets();
    kx::gui::CWidgetSounds::SetPlayer([](const kx::gui::CWidgetSounds::Name&) {});

    kx::core::CSettings quest, gui, templates, strings;
    const std::string questXml = DemoFile("properties/quest.xml"), guiXml = DemoFile("properties/gui.xml"),
                      templatesXml = DemoFile("properties/guitemplates.xml"),
                      stringsXml = DemoFile("properties/strings.xml");
    ASSERT_TRUE(quest.LoadXmlBuffer(questXml.data(), questXml.size()));
    ASSERT_TRUE(gui.LoadXmlBuffer(guiXml.data(), guiXml.size()));
    ASSERT_TRUE(templates.LoadXmlBuffer(templatesXml.data(), templatesXml.size()));
    ASSERT_TRUE(strings.LoadXmlBuffer(stringsXml.data(), stringsXml.size()));
    qe::CQuestData data;
    ASSERT_TRUE(data.SetImage(qe::CQuestData::Build(*quest.GetFirstChildRef())));
    qe::CLevelPtrT level = data.CreateLevel("garden");
    ASSERT_NE(level, nullptr);
    qe::CScene* scene = level->GetSceneById("garden");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->ReadFlag(qe::CScene::FlagMainScene));

    std::set<int> texts;
    for (const kx::core::CSettingsGroup* s = strings.GetChild("strings").GetChildRef("string", true); s;
         s = s->GetNextSiblingRef())
        texts.insert(std::atoi(s->GetValue("id").c_str()));
    // Every object or area with a hint names a text the player can read.
    auto named = [&](const qe::CBaseSceneObject& o) {
        const std::string hint = kx::misc::WideToUtf8(o.GetHint());
        return !hint.empty() && texts.count(std::atoi(hint.c_str())) == 1;
    };

    // The rules' own list of things to find, read from the script as the level's state reads it.
    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    ASSERT_TRUE(lua.Run(DemoFile("scripts/game_engine/quest.lua")));
    const int count = std::atoi(lua.Global("#Garden.targets").c_str());
    EXPECT_GE(count, 8) << "a hidden-object level has at least eight things to find";
    for (int i = 1; i <= count; ++i) {
        const std::string id = lua.Global(("Garden.targets[" + std::to_string(i) + "]").c_str());
        const qe::CBaseSceneObject* object = scene->FindObjectById(id.c_str(), false, false);
        ASSERT_NE(object, nullptr) << id;
        EXPECT_TRUE(named(*object)) << id;
        EXPECT_EQ(object->GetLuaScript(qe::CBaseSceneObject::ScriptMouseClick), "quest.Find(self)") << id;
    }
    // The parts the rules switch on and off by name.
    for (const char* id :
         {"key", "chest_closed", "chest_open", "closeup", "closeup_close", "hint_mark", "door_picture"})
        EXPECT_NE(scene->FindObjectById(id, false, false), nullptr) << id;
    std::set<std::string> areas;
    for (const auto& a : scene->GetAreas()) {
        areas.insert(std::string(a->GetId().view()));
        EXPECT_TRUE(named(*a)) << a->GetId().view();
    }
    EXPECT_EQ(areas, (std::set<std::string>{"chest", "door"}));

    // The level's window has a line of the list for each thing to find, and the widgets the rules use.
    const kx::core::CSettingsGroup& group = gui.GetChild("GUI").GetChildByAttribute("window", "id", "quest_window");
    ASSERT_NE(&group, &kx::core::CSettingsGroup::Empty());
    boost::intrusive_ptr<kx::gui::CWindow> window(new kx::gui::CWindow());
    window->Load(group, templates.GetChild("GUITemplates"));
    EXPECT_NE(dynamic_cast<qe::CSceneWidget*>(window->GetWidget("scene", true).get()), nullptr);
    EXPECT_NE(dynamic_cast<qe::CObjectsBoxWidget*>(window->GetWidget("inventory", true).get()), nullptr);
    for (int i = 1; i <= count; ++i)
        EXPECT_NE(window->GetWidget(("find" + std::to_string(i)).c_str(), true).get(), nullptr) << i;
    for (const char* id : {"list_title", "count", "status", "hint", "hint_charge", "menu", "hover"})
        EXPECT_NE(window->GetWidget(id, true).get(), nullptr) << id;
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();

    // The menu's button asks the game for the level through the quest table of the main state.
    kx::test::CRecordingLua main{"main"};
    kx::bindings::BindQuest(main);
    ASSERT_TRUE(main.Run(DemoFile("scripts/menu.lua")));
    const kx::core::CSettingsGroup& menuGroup = gui.GetChild("GUI").GetChildByAttribute("window", "id", "demo_menu");
    boost::intrusive_ptr<kx::gui::CWindow> menu(new kx::gui::CWindow());
    menu->Load(menuGroup, templates.GetChild("GUITemplates"));
    qe::SetLevelLauncher(&Request);
    auto* play = dynamic_cast<kx::gui::CButtonWidget*>(menu->GetWidget("scene", true).get());
    ASSERT_NE(play, nullptr);
    play->OnButtonPressed();
    qe::SetLevelLauncher(nullptr);
    EXPECT_EQ(g_requested, "garden");
    kx::gui::CWidgetSounds::SetPlayer({});
}

} // namespace
