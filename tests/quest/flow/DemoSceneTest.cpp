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

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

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

    kx::core::CSettings gui, templates, strings;
    const std::string questXml = DemoFile("properties/quest.xml"), guiXml = DemoFile("properties/gui.xml"),
                      templatesXml = DemoFile("properties/guitemplates.xml"),
                      stringsXml = DemoFile("properties/strings.xml");
    ASSERT_TRUE(gui.LoadXmlBuffer(guiXml.data(), guiXml.size()));
    ASSERT_TRUE(templates.LoadXmlBuffer(templatesXml.data(), templatesXml.size()));
    ASSERT_TRUE(strings.LoadXmlBuffer(stringsXml.data(), stringsXml.size()));
    qe::CLevelPtrT level = kx::test::LevelOfQuestXml(questXml, "garden");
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
    ASSERT_TRUE(lua.Run(kx::test::DemoRules()));
    const int count = std::atoi(lua.Global("#Garden.targets").c_str());
    EXPECT_GE(count, 8) << "a hidden-object level has at least eight things to find";
    for (int i = 1; i <= count; ++i) {
        const std::string id = lua.Global(("Garden.targets[" + std::to_string(i) + "]").c_str());
        const qe::CBaseSceneObject* object = scene->FindObjectById(id.c_str(), false, false);
        ASSERT_NE(object, nullptr) << id;
        EXPECT_TRUE(named(*object)) << id;
        EXPECT_EQ(object->GetLuaScript(qe::CBaseSceneObject::ScriptMouseClick), "quest.Find(self)") << id;
    }
    // Every hiding place lies inside the scene (the candle's inside the shed's close-up), clear of the chest and the
    // door, and no place of one thing overlaps a place of another: any two draws must give a garden where each thing
    // can be seen and clicked on its own.
    struct Place {
        std::string id;
        float x0, y0, x1, y1;
    };
    std::vector<Place> places;
    const int placed = std::atoi(lua.Global("#Garden.placed").c_str());
    std::set<std::string> placedIds;
    for (int i = 1; i <= placed; ++i) {
        const std::string id = lua.Global(("Garden.placed[" + std::to_string(i) + "]").c_str());
        placedIds.insert(id);
        ASSERT_NE(scene->FindObjectById(id.c_str(), false, false), nullptr) << id;
        const std::string table = "Garden.places." + id;
        const int count = std::atoi(lua.Global(("#" + table).c_str()).c_str());
        EXPECT_GE(count, 2) << id << " has one place only: every game would hide it in the same spot";
        for (int n = 1; n <= count; ++n) {
            const std::string call = "Garden.Place('" + id + "', " + std::to_string(n) + ")";
            const float x = std::stof(lua.Global(("select(1, " + call + ")").c_str()));
            const float y = std::stof(lua.Global(("select(2, " + call + ")").c_str()));
            const float half = std::stof(lua.Global(("select(5, " + call + ")").c_str())) / 2;
            places.push_back({id, x - half, y - half, x + half, y + half});
        }
    }
    EXPECT_EQ(placedIds.count("key"), 1u);
    EXPECT_EQ(placedIds.count("gem"), 0u) << "the gem stays in the chest";
    auto overlap = [](const Place& a, float x0, float y0, float x1, float y1) {
        return a.x0 < x1 && x0 < a.x1 && a.y0 < y1 && y0 < a.y1;
    };
    const float cx0 = std::stof(lua.Global("Garden.closeupRect.x")),
                cy0 = std::stof(lua.Global("Garden.closeupRect.y"));
    const float cx1 = cx0 + std::stof(lua.Global("Garden.closeupRect.width"));
    const float cy1 = cy0 + std::stof(lua.Global("Garden.closeupRect.height"));
    for (size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        const bool inShed = p.id == "candle";
        const float w = scene->GetSize().X, h = scene->GetSize().Y;
        if (inShed)
            EXPECT_TRUE(p.x0 >= cx0 && p.y0 >= cy0 && p.x1 <= cx1 && p.y1 <= cy1) << p.id << " outside the close-up";
        else
            EXPECT_TRUE(p.x0 >= 0 && p.y0 >= 0 && p.x1 <= w && p.y1 <= h) << p.id << " outside the scene";
        for (const auto& a : scene->GetAreas()) {
            const kx::misc::Vector<float> at = a->GetPos(), size = a->GetSize();
            EXPECT_TRUE(inShed ||
                        !overlap(p, at.X - size.X / 2, at.Y - size.Y / 2, at.X + size.X / 2, at.Y + size.Y / 2))
                << p.id << " at " << p.x0 << "," << p.y0 << " lies on the area " << a->GetId().view();
        }
        for (size_t j = i + 1; j < places.size(); ++j)
            EXPECT_FALSE(places[j].id != p.id && (places[j].id == "candle") == inShed &&
                         overlap(places[j], p.x0, p.y0, p.x1, p.y1))
                << p.id << " at " << p.x0 << "," << p.y0 << " overlaps " << places[j].id << " at " << places[j].x0
                << "," << places[j].y0;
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

// The side panel's list: its heading shows over the things still to find, and goes with the last of them. The
// rules write to the level window's labels; here a stand-in window records what each label was given.
TEST(DemoScene, TheListsHeadingGoesWithTheLastThingToFind)
{
    kx::test::CRecordingLua lua{qe::LevelLuaName};
    kx::bindings::BindQuest(lua);
    ASSERT_TRUE(lua.Run(kx::test::DemoRules()));
    ASSERT_TRUE(lua.Run(R"(
        shown = {}
        local function label(id) return { SetText = function(text) shown[id] = text end } end
        Garden.window = { GetWidget = function(id) return { get = function() return label(id) end } end }
        __cast = function(widget) return widget end
        ShowWith = function(found) Garden.found = found; Garden.ShowList(); return shown.list_title end
    )"));
    const int all = (1 << std::atoi(lua.Global("#Garden.targets").c_str())) - 1;
    const std::string heading = lua.Global("ShowWith(0)");
    EXPECT_FALSE(heading.empty()) << "a heading over the full list";
    EXPECT_EQ(lua.Global(("ShowWith(" + std::to_string(all - 1) + ")").c_str()), heading) << "one thing left";
    EXPECT_EQ(lua.Global(("ShowWith(" + std::to_string(all) + ")").c_str()), "") << "everything found";
    EXPECT_EQ(lua.Global("shown.find1"), "") << "the list is empty";
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

} // namespace
