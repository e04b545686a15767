// The sample game's hidden-object level from its own files: properties/quest.xml built into the quest image, the
// window "quest_window" of properties/gui.xml, scripts/game_engine/quest.lua; clicking each hidden object takes it
// into the inventory strip, a click on the backdrop is a miss, and the menu's "Play scene" asks for the level.

#include "tests/luawindows/LuaWindowFixture.h"
#include "tests/questflow/QuestFlowFixtures.h"

#include "bindings/quest/QuestBinder.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "gui/WidgetFactory.h"
#include "gui/widgets/ButtonWidget.h"
#include "quest/ImageObject.h"
#include "quest/LevelScripts.h"
#include "quest/LuaThreadManager.h"
#include "quest/ObjectsBoxWidget.h"
#include "quest/QuestData.h"
#include "quest/QuestWidgets.h"
#include "quest/SceneWidget.h"

namespace {

using kx::test::CQuestFolder;

// Reads a file of the demo relative to KX_SOURCE_DIR, or to the current directory when the
// variable is not set.
std::string DemoFile(const char* path)
{
    const char* root = std::getenv("KX_SOURCE_DIR");
    return kx::test::ReadBytes(std::filesystem::path(root ? root : ".") / "samples/demo" / path);
}

// The launcher is installed as a plain function address with no context argument, so the requested
// id has to travel through a global.
std::string g_requested;
bool Request(const std::string& id)
{
    g_requested = id;
    return true;
}

// Runs in two halves that share the parsed gui and templates documents. The first builds the
// level, joins it to its window and script, and plays it by clicks; the second loads the menu in a
// separate Lua state and checks only the id its button asks for.
TEST(DemoScene, EveryHiddenObjectGoesIntoTheInventoryWhenClicked)
{
    CQuestFolder folder;
    folder.Write("scripts/game_engine/quest.lua", DemoFile("scripts/game_engine/quest.lua"));
    // Both registrations come before any window is loaded, because loading creates the widgets
    // from the type names in the document.
    kx::gui::RegisterStandardWidgets();
    qe::RegisterQuestWidgets();
    // An empty player keeps clicks silent. It is process-wide, so the last line of the test
    // removes it.
    kx::gui::CWidgetSounds::SetPlayer([](const kx::gui::CWidgetSounds::Name&) {});

    kx::core::CSettings quest, gui, templates;
    const std::string questXml = DemoFile("properties/quest.xml"), guiXml = DemoFile("properties/gui.xml"),
                      templatesXml = DemoFile("properties/guitemplates.xml");
    ASSERT_TRUE(quest.LoadXmlBuffer(questXml.data(), questXml.size()));
    ASSERT_TRUE(gui.LoadXmlBuffer(guiXml.data(), guiXml.size()));
    ASSERT_TRUE(templates.LoadXmlBuffer(templatesXml.data(), templatesXml.size()));
    qe::CQuestData data;
    ASSERT_TRUE(data.SetImage(qe::CQuestData::Build(*quest.GetFirstChildRef())));
    qe::CLevelPtrT level = data.CreateLevel("garden");
    ASSERT_NE(level, nullptr);
    qe::CScene* scene = level->GetSceneById("garden");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->ReadFlag(qe::CScene::FlagMainScene));

    // Opaque pictures: the rectangles decide.
    kx::graphics::CSurface surface(1, 1, 0);
    // One white pixel with full alpha is enough: a click inside an object's rectangle can then
    // never fall on a transparent spot. The texture is a local handed out by address, so it has to
    // outlive the clicks below.
    surface.CreateBuffer();
    surface.GetPixels()[0] = 0xFFFFFFFF;
    kx::graphics::CTexture opaque(&surface, 1, 1);
    for (const auto& c : scene->GetChilds())
        if (auto* image = dynamic_cast<qe::CImageObject*>(c.get()))
            image->SetTexture(&opaque);

    const kx::core::CSettingsGroup& group = gui.GetChild("GUI").GetChildByAttribute("window", "id", "quest_window");
    // A lookup that finds nothing gives the shared empty group instead of failing, so its address
    // is what tells a missing window from a present one.
    ASSERT_NE(&group, &kx::core::CSettingsGroup::Empty());
    boost::intrusive_ptr<kx::gui::CWindow> window(new kx::gui::CWindow());
    window->Load(group, templates.GetChild("GUITemplates"));
    // A wrong widget type in the document gives null here just as a missing id does, and the
    // asserts below stop the test before either pointer is used.
    auto* sceneWidget = dynamic_cast<qe::CSceneWidget*>(window->GetWidget("scene", true).get());
    auto* strip = dynamic_cast<qe::CObjectsBoxWidget*>(window->GetWidget("inventory", true).get());
    ASSERT_NE(sceneWidget, nullptr);
    ASSERT_NE(strip, nullptr);
    sceneWidget->SetScene(scene);
    strip->SetObjectsBox(new qe::CObjectsBox());

    kx::test::CRecordingLua lua{qe::LevelLuaName};
    // The thread manager is a singleton that is given a local Lua host. It is set before the level
    // starts and cleared further down, while the host still exists.
    qe::CLuaThreadManager::Instance().SetLua(lua);
    EXPECT_EQ(qe::StartLevel(&lua, window.get(), level.get(), "garden", nullptr, "", u"", u"", false), 1);
    EXPECT_FALSE(level->GetShowChildSceneAreas()); // the demo's level start hides the area outlines
    scene->RunSceneScript();
    EXPECT_EQ(lua.Global("quest.total"), "4");

    // This miss brings the counter to 1. The same check after the four hits shows that none of
    // them was counted as a miss as well.
    sceneWidget->OnMouseDown({20, 20}, kx::gui::CBaseWidget::LeftButton, 0, false); // the backdrop only
    EXPECT_EQ(lua.Global("quest.missed"), "1");
    for (const char* id : {"key", "coin", "cup", "feather"}) {
        qe::CBaseSceneObject* object = scene->FindObjectById(id, false, false);
        ASSERT_NE(object, nullptr) << id;
        // Each object is clicked at its own position, cut to whole pixels. The hidden flag is the
        // sign that the click took it out of the scene.
        const auto p = object->GetPos();
        sceneWidget->OnMouseDown({int(p.X), int(p.Y)}, kx::gui::CBaseWidget::LeftButton, 0, false);
        EXPECT_TRUE(object->ReadObjectFlag(qe::CBaseSceneObject::ObjectFlagHidden)) << id;
    }
    ASSERT_EQ(strip->GetObjectsBox()->EnumObjects(), 4u);
    EXPECT_EQ(strip->GetObjectsBox()->GetObjects().front().Item->GetId().view(), "feather"); // the newest first
    EXPECT_EQ(lua.Global("quest.found"), "4");
    EXPECT_EQ(lua.Global("quest.missed"), "1");
    EXPECT_TRUE(qe::OnClose(&lua));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    qe::CLuaThreadManager::Instance().Clear();

    // The menu's button asks the game for the level through the quest table of the main state.
    kx::test::CRecordingLua main{"main"};
    // The quest table has to exist before menu.lua runs in this state.
    kx::bindings::BindQuest(main);
    ASSERT_TRUE(main.Run(DemoFile("scripts/menu.lua")));
    const kx::core::CSettingsGroup& menuGroup = gui.GetChild("GUI").GetChildByAttribute("window", "id", "demo_menu");
    boost::intrusive_ptr<kx::gui::CWindow> menu(new kx::gui::CWindow());
    menu->Load(menuGroup, templates.GetChild("GUITemplates"));
    qe::SetLevelLauncher(&Request);
    // In this window the id "scene" belongs to a button, while in quest_window the same id names
    // the scene widget.
    auto* play = dynamic_cast<kx::gui::CButtonWidget*>(menu->GetWidget("scene", true).get());
    ASSERT_NE(play, nullptr);
    play->OnButtonPressed();
    // The launcher is global as well, so it is taken out once the press has been delivered.
    qe::SetLevelLauncher(nullptr);
    EXPECT_EQ(g_requested, "garden");
    kx::gui::CWidgetSounds::SetPlayer({});
}

} // namespace
