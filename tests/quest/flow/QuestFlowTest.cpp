#include "tests/gui/lua/LuaWindowFixture.h"
#include "tests/quest/flow/QuestFlowFixtures.h"

#include "core/KeyCodes.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "gui/Cursor.h"
#include "gui/widgets/ButtonWidget.h"
#include "quest/QuestData.h"
#include "quest/editor/TreeNodeHandles.h"
#include "quest/objects/ImageObject.h"
#include "quest/scripts/LevelScripts.h"
#include "quest/scripts/LuaThreadManager.h"
#include "quest/widgets/ObjectsBoxWidget.h"
#include "quest/widgets/SceneWidget.h"
#include "script/bind/CallLua.h"
#include "tests/support/core/LogCapture.h"

#include <functional>

#include <set>

namespace {

using kx::test::CQuestFolder;

// A level of the fixture started in the "qe_level" state with the recording quest.lua, its scene A in a scene
// widget at (100, 50), and the inventory strip over the scripts' box.
class QuestFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("scripts/game_engine/quest.lua",
                     kx::test::ReadBytes(kx::test::QuestDataFolder() / "scripts/game_engine/quest.lua"));
        kx::core::CSettings settings;
        kx::test::LoadQuestFixture(settings);
        ASSERT_TRUE(data.SetImage(qe::CQuestData::Build(*settings.GetFirstChildRef())));
        level = data.CreateLevel("garden");
        ASSERT_NE(level, nullptr);
        // Every picture of the scene opaque all over: the hit test then comes down to the rectangles.
        surface.CreateBuffer();
        std::fill(surface.GetPixels(), surface.GetPixels() + 4, 0xFFFFFFFFu);
        for (const auto& c : level->GetSceneById("A")->GetChilds())
            if (auto* image = dynamic_cast<qe::CImageObject*>(c.get()))
                image->SetTexture(&opaque);
        qe::CLuaThreadManager::Instance().SetLua(lua);
        ASSERT_EQ(qe::StartLevel(&lua, nullptr, level.get(), "garden", nullptr, "inited = true", u"one", u"two", true),
                  7);
        kxbind::CallLuaFunction<void>(lua, "SetInventory", box.get());
        strip->SetObjectsBox(box.get());
        widget->SetScene(level->GetSceneById("A"));
        widget->SetOffset(100, 50);
        Calls();
    }
    void TearDown() override { qe::CLuaThreadManager::Instance().Clear(); }

    std::string Calls() { return kxbind::CallLuaFunction<const char*>(lua, "Calls"); }
    void Click(int x, int y) { widget->OnMouseDown({x, y}, kx::gui::CBaseWidget::LeftButton, 0, false); }
    void Move(int x, int y) { widget->OnMouseMove({x, y}, 0, false); }

    CQuestFolder folder;
    kx::graphics::CSurface surface{2, 2, 0};
    kx::graphics::CTexture opaque{&surface, 2, 2};
    kx::test::CRecordingLua lua{qe::LevelLuaName};
    qe::CQuestData data;
    qe::CLevelPtrT level;
    qe::CObjectsBoxPtrT box{new qe::CObjectsBox()};
    boost::intrusive_ptr<qe::CObjectsBoxWidget> strip{new qe::CObjectsBoxWidget()};
    qe::CSceneWidgetPtrT widget{new qe::CSceneWidget()};
    kx::test::CXmlDocs docs;
    // A frame's template, and others of other names.
    const kx::core::CSettingsGroup& templates = docs.Load(R"(<GUITemplates>
        <scene_widget_template id="frame" background="" button_template="plain"><insets left="12" top="12" right="12"
        bottom="40"/></scene_widget_template>
        <scene_widget_template id="safe_frame" background="" button_template="plain"/>
        <scene_widget_template id="bare_frame" background=""/>
        <button_template id="plain"/></GUITemplates>)");
};

TEST_F(QuestFlow, StartLevelDefinesTheInitScriptAndHandsTheLevelToTheScripts)
{
    EXPECT_EQ(lua.Global("type(__g_InitScript)"), "function");
    EXPECT_EQ(lua.Global("inited"), "nil") << "the init script is defined, not run";
    EXPECT_TRUE(lua.IsLuaValueDefined("qe.CBaseSceneObject"));
    // Calls() was emptied by the fixture: start again to see the call itself.
    EXPECT_EQ(qe::StartLevel(&lua, nullptr, level.get(), "garden", nullptr, "", u"", u"", false), 7);
    EXPECT_EQ(Calls(), "StartLevel garden garden false");
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST_F(QuestFlow, AClickOnAnObjectTakesTheClickRoadAndTheObjectGoesIntoTheInventory)
{
    Click(50, 60); // the key
    EXPECT_EQ(Calls(), "IsClikThread\n"
                       "SetModifyFlag false\n"
                       "SetClickPos 150 110\n"
                       "SetScriptObject A/key\n"
                       "CreateScript __object_script A/key\n"
                       "pre_click_event\n"
                       "Take A/key\n"
                       "SetModifyFlag true\n"
                       "post_click_event\n"
                       "GetModifyFlag\n"
                       "right_click 150 110\n"
                       "clear_cursor");
    ASSERT_EQ(box->EnumObjects(), 1u);
    EXPECT_EQ(box->GetObjects().front().Item->GetFullId(), "A/key");
    strip->SetSize(100, 40);
    strip->OnMouseMove({10, 10}, 0, false);
    EXPECT_EQ(strip->GetOverObject(), box->GetObjects().front().Item.get());

    // Taken and hidden: the same place is empty space now, the miss road.
    Click(50, 60);
    EXPECT_EQ(Calls(), "IsClikThread\nAllowChangeCursor\nwrong_click 150 110\nclear_cursor");
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

// A hint's look-up of a thing already found gives nil, as asked, and says why instead of "no object".
TEST_F(QuestFlow, ALookUpOfAFoundThingSaysItIsFoundNotMissing)
{
    kx::test::CLogCapture log;
    ASSERT_TRUE(lua.Run("function Look(scene, id, withRemoved)\n"
                        "  local o = scene.FindObjectById(id, false, withRemoved)\n"
                        "  return o == nil and 'nil' or o.GetId().c_str()\n"
                        "end"));
    qe::CScene* scene = level->GetSceneById("A");
    scene->FindObjectById("key", false, false)->RaiseObjectFlag(qe::CBaseSceneObject::ObjectFlagRemoved);
    struct Case {
        const char* id;
        bool withRemoved;
        const char* found;
        const char* said;
    };
    const Case cases[] = {
        {"key", false, "nil",
         "FindObjectById: object \"key\" in scene \"A\" is already found (flagged removed): it is passed over; "
         "withRemoved=true finds it"},
        {"key", true, "key", nullptr},
        {"kye", false, "nil", "FindObjectById: no object \"kye\" in scene \"A\""},
    };
    for (const Case& c : cases) {
        const size_t before = log.Text().size();
        EXPECT_EQ(std::string(kxbind::CallLuaFunction<const char*>(lua, "Look", scene, c.id, c.withRemoved)), c.found)
            << c.id;
        const std::string said = log.Text().substr(before);
        if (c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << c.id << ":\n" << said;
        else
            EXPECT_EQ(said, "") << c.id;
    }
    EXPECT_EQ(log.Text().find("no object \"key\""), std::string::npos) << log.Text();
}

TEST_F(QuestFlow, GroupStatesAndAreasRunTheirOwnersScriptsAndAClickThreadBlocksEverything)
{
    Click(10, 10); // the group's shown state "__cur" (its "__inv" is hidden) has no click script: the group's runs
    EXPECT_EQ(Calls(), "IsClikThread\nSetModifyFlag false\nSetClickPos 110 60\nSetScriptObject A/box\n"
                       "CreateScript __object_script A/box\npre_click_event\npost_click_event\nGetModifyFlag\n"
                       "wrong_click 110 60\nclear_cursor");
    EXPECT_EQ(lua.Global("box_click"), "1");
    Click(350, 150); // the door area
    EXPECT_EQ(lua.Global("door_click"), "1");
    Calls();

    ASSERT_TRUE(lua.Run("click_thread = true"));
    Click(50, 60);
    Click(390, 290);
    EXPECT_EQ(Calls(), "IsClikThread\nIsClikThread");
    EXPECT_EQ(box->EnumObjects(), 0u);
}

TEST_F(QuestFlow, HoverFollowsThePointerWithTheGameCursorCalls)
{
    Move(10, 10);
    EXPECT_EQ(level->GetFocusedObject()->GetId().view(), "__cur");
    Move(11, 11);   // the same object: nothing again
    Move(200, 250); // empty space
    EXPECT_EQ(level->GetFocusedObject(), nullptr);
    Move(500, 500); // beyond the widget: the focus stays
    EXPECT_EQ(Calls(), "IsClikThread\nSetGameCursor A/box\nIsClikThread\nDropGameCursor");
}

// The look the game gives the pointer as the focus comes stays through the moves that follow over the same thing,
// each of which gives the pointer its plain look first.
TEST_F(QuestFlow, TheFocusKeepsThePointerLookTheGameGaveIt)
{
    kx::gui::CCursor& pointer = kx::gui::CCursor::Instance();
    ASSERT_TRUE(lua.Run("hover_look = kx.gui.CCursor.CursorHand"));
    const auto moveTo = [&](int x, int y) {
        pointer.SetPosition({x, y});
        Move(x, y);
        widget->OnMouseMove({x, y}, 0, true);
    };
    moveTo(10, 10);
    EXPECT_EQ(pointer.GetCursor(), kx::gui::CCursor::CursorHand);
    moveTo(12, 11);
    EXPECT_EQ(pointer.GetCursor(), kx::gui::CCursor::CursorHand) << "the same thing keeps the hand";
    moveTo(200, 250);
    EXPECT_EQ(pointer.GetCursor(), kx::gui::CCursor::CursorPointer);
    pointer.Clear();
}

// The focus goes with the pointer off the widget, whichever way it left: one move beyond it (the broadcast that
// tells every widget of the move) or out of the window.
TEST_F(QuestFlow, TheFocusGoesWithThePointerOffTheWidget)
{
    for (const char* way : {"one move beyond", "out of the window"}) {
        Move(10, 10);
        ASSERT_NE(level->GetFocusedObject(), nullptr) << way;
        Calls();
        if (std::string_view(way) == "one move beyond")
            widget->OnMouseMove({2000, 300}, 0, true);
        else
            widget->LosePointer();
        EXPECT_EQ(level->GetFocusedObject(), nullptr) << way;
        EXPECT_EQ(Calls(), "IsClikThread\nDropGameCursor") << way;
    }
}

TEST_F(QuestFlow, TheTransformationAndOriginMapThePointerIntoTheScene)
{
    kx::gui::Insets<float> insets;
    insets.Left = 10;
    insets.Top = 20;
    widget->SetInsets(insets);
    widget->SetScene(level->GetSceneById("A"));
    // Scaled by 2: the key (50, 60) in the scene lies at (110, 140) in the widget.
    widget->SetTransformationMatrix(kx::misc::MatrixScale(2, 2));
    Click(111, 141);
    EXPECT_NE(Calls().find("Take A/key"), std::string::npos);

    // A scene that opens in a window of its own moves the widget to its offset less the origin.
    qe::CSceneWidgetPtrT own(new qe::CSceneWidget());
    insets.Left = 12;
    insets.Top = 8;
    own->SetInsets(insets);
    own->SetScene(level->GetSceneById("C"));
    EXPECT_EQ(own->GetOffset().X, 288);
    EXPECT_EQ(own->GetOffset().Y, 192);
}

TEST_F(QuestFlow, ClosingSceneWidgetsTellsTheScriptsWhichAndWhyAndTheyRemoveThem)
{
    const auto child = [&](const char* scene, bool border = false) {
        qe::CSceneWidgetPtrT w(border ? new qe::CSceneWidget("frame", true, &templates) : new qe::CSceneWidget());
        w->SetScene(level->GetSceneById(scene));
        widget->AddWidget(w);
        return w;
    };
    const qe::CSceneWidgetPtrT b1 = child("B"), c = child("C"), b2 = child("B"), a = child("A", true);
    const boost::intrusive_ptr<kx::gui::CWidget> plain(new kx::gui::CWidget("plain", 0, 0));
    widget->AddWidget(plain);
    using Children = std::set<kx::gui::CBaseWidget::WidgetPtr>;
    const auto children = [&] { return Children(widget->GetWidgets().begin(), widget->GetWidgets().end()); };

    widget->CloseChildSceneById("X", true); // no child shows it
    EXPECT_EQ(Calls(), "");
    widget->CloseChildSceneById("B", true);
    EXPECT_EQ(Calls(), "_OnCloseScene B true dead true\nOnCloseScene B true\nOnLevelChanged\n"
                       "_OnCloseScene B true dead true\nOnCloseScene B true\nOnLevelChanged");
    EXPECT_TRUE(b1->IsDead() && b2->IsDead());
    EXPECT_FALSE(c->IsDead() || a->IsDead());
    widget->Update();
    EXPECT_EQ(children(), (Children{c, a, plain}));

    // A scene widget's own close button closes it with false.
    a->OnChildAction("pressed", a->GetCloseButton());
    EXPECT_EQ(Calls(), "_OnCloseScene A false dead true\nOnCloseScene A false\nOnLevelChanged");
    widget->Update();
    EXPECT_EQ(children(), (Children{c, plain}));

    widget->CloseChildScenes();
    EXPECT_EQ(Calls(), "_OnCloseScene C false dead true\nOnCloseScene C false\nOnLevelChanged");
    widget->Update();
    EXPECT_EQ(children(), (Children{plain})) << "only scene widgets close";
    EXPECT_FALSE(widget->IsDead());
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

// A framed close-up whose template does not exist, made by a script or read from the XML: the log names it with the
// script's line or the element and the closest template id; it has no close button, and Escape closes it.
TEST_F(QuestFlow, AFramedCloseUpWithATemplateThatDoesNotExistIsNamedAndEscapeClosesIt)
{
    kx::test::CLogCapture log;
    folder.Write("scripts/closeup.lua", "function MakeCloseUp(templates, parent)\n"
                                        "  local closeup = qe.CSceneWidget(\"safe_fram\", true, templates)\n"
                                        "  closeup_button = closeup.GetCloseButton()\n"
                                        "  parent.AddWidget(qe.CSceneWidgetPtrT(closeup))\n"
                                        "end\n");
    ASSERT_TRUE(lua.LoadScript("scripts/closeup.lua"));
    const kx::core::CSettingsGroup& read = docs.Load(
        R"(<scene_widget id="read" show_border="true" scene_widget_template="safe_fram" width="50" height="50"/>)");
    struct Case {
        const char* how;
        std::function<void(kx::gui::CWidget& parent)> make;
        std::string named;
    };
    const Case cases[] = {
        {"made by a script",
         [&](kx::gui::CWidget& parent) {
             kxbind::CallLuaFunction<void>(lua, "MakeCloseUp", &templates, &parent);
             EXPECT_EQ(lua.Global("closeup_button"), "nil");
         },
         "scripts/closeup.lua:2: qe.CSceneWidget: scene_widget_template \"safe_fram\" not found (closest: "
         "\"safe_frame\"): the close-up has no frame and no close button; Escape closes it as its button would"},
        {"read from the XML",
         [&](kx::gui::CWidget& parent) {
             qe::CSceneWidgetPtrT w(new qe::CSceneWidget());
             w->Load(read, templates);
             parent.AddWidget(w);
         },
         "<scene_widget id=\"read\">: scene_widget_template \"safe_fram\" not found (closest: \"safe_frame\")"},
    };
    boost::intrusive_ptr<kx::gui::CWindow> window(new kx::gui::CWindow());
    window->AddWidget(widget);
    for (const Case& c : cases) {
        c.make(*widget);
        EXPECT_TRUE(log.Contains(c.named)) << c.how << ":\n" << log.Text();
        qe::CSceneWidget* closeup = nullptr;
        for (const auto& w : widget->GetWidgets())
            if (auto* scene = dynamic_cast<qe::CSceneWidget*>(w.get()); scene && scene->IsFramed())
                closeup = scene;
        ASSERT_NE(closeup, nullptr) << c.how;
        EXPECT_EQ(closeup->GetCloseButton(), nullptr) << c.how;
        closeup->SetScene(level->GetSceneById("B"));
        window->OnKeyDown(kx::core::KX_ESC, 0, 0, false);
        EXPECT_EQ(Calls(), "_OnCloseScene B false dead true\nOnCloseScene B false\nOnLevelChanged") << c.how;
        widget->RemoveWidget(closeup);
        widget->Update();
    }
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

// A framed close-up whose template gives no look to a close button has none, says so once for the template, and
// closes on Escape.
TEST_F(QuestFlow, AFramedCloseUpWithoutAButtonTemplateHasNoCloseButtonAndEscapeClosesIt)
{
    kx::test::CLogCapture log;
    boost::intrusive_ptr<kx::gui::CWindow> window(new kx::gui::CWindow());
    window->AddWidget(widget);
    for (int twice = 0; twice < 2; ++twice) {
        qe::CSceneWidgetPtrT closeup(new qe::CSceneWidget("bare_frame", true, &templates));
        EXPECT_TRUE(closeup->IsFramed());
        EXPECT_EQ(closeup->GetCloseButton(), nullptr);
        widget->AddWidget(closeup);
        closeup->SetScene(level->GetSceneById("B"));
        window->OnKeyDown(kx::core::KX_ESC, 0, 0, false);
        EXPECT_EQ(Calls(), "_OnCloseScene B false dead true\nOnCloseScene B false\nOnLevelChanged");
        widget->RemoveWidget(closeup.get());
        widget->Update();
    }
    EXPECT_EQ(log.Count("<scene_widget_template id=\"bare_frame\">: no button_template: its close-ups have no close "
                        "button (GetCloseButton() gives nil); Escape closes them"),
              1)
        << log.Text();
}

// Escape closes the close-up in front, as its close button would: not one whose button is greyed, not the level's
// scene, and of two, the one over the other only (the scripts remove the one closed while the press goes on to the
// other).
TEST_F(QuestFlow, EscapeClosesTheFramedCloseUpInFront)
{
    boost::intrusive_ptr<kx::gui::CWindow> window(new kx::gui::CWindow());
    window->AddWidget(widget);
    const auto closeUp = [&](const char* scene) {
        qe::CSceneWidgetPtrT w(new qe::CSceneWidget("frame", true, &templates));
        w->SetScene(level->GetSceneById(scene));
        widget->AddWidget(w);
        return w;
    };
    const auto escape = [&] { window->OnKeyDown(kx::core::KX_ESC, 0, 0, false); };
    const qe::CSceneWidgetPtrT behind = closeUp("B");
    ASSERT_NE(behind->GetCloseButton(), nullptr);
    behind->DisableCloseButton(true);
    escape();
    EXPECT_EQ(Calls(), "") << "closed with its button greyed";
    behind->DisableCloseButton(false);
    const qe::CSceneWidgetPtrT front = closeUp("C");
    escape();
    EXPECT_EQ(Calls(), "_OnCloseScene C false dead true\nOnCloseScene C false\nOnLevelChanged");
    // The scripts removed it as it closed; it goes at the next update.
    widget->Update();
    escape();
    EXPECT_EQ(Calls(), "_OnCloseScene B false dead true\nOnCloseScene B false\nOnLevelChanged");
    EXPECT_FALSE(widget->IsDead());
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST_F(QuestFlow, LevelAndSceneScriptsBecomeNamedFunctions)
{
    level->RunLevelScript();
    EXPECT_EQ(lua.Global("level_ran"), "1");
    EXPECT_EQ(lua.Global("type(quest.runlevelscript)"), "function");
    level->RunStartLevelScript(); // empty: nothing defined, nothing called
    EXPECT_EQ(lua.Global("quest.on_box_take"), "nil");
    level->GetSceneById("A")->RunSceneScript();
    EXPECT_EQ(lua.Global("shown.GetId().c_str()"), "A");
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();

    // The stub has no quest.OnClose, an optional entry point: not called, no report, and the game goes on.
    EXPECT_TRUE(qe::IsEntryPointMissing(lua, "quest.OnClose"));
    EXPECT_FALSE(qe::OnClose(&lua));
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST_F(QuestFlow, EntryPointsAreLookedUpAtEachCallSoHandlersDefinedAfterTheStartAreCalled)
{
    // The level starts without them: the start lists the required one, the calls skip them without a report.
    ASSERT_TRUE(lua.Run("saved = { clear_cursor, quest._OnCloseScene, quest.OnCloseScene, quest.OnLevelChanged }\n"
                        "clear_cursor, quest._OnCloseScene, quest.OnCloseScene, quest.OnLevelChanged = nil"));
    qe::CheckEntryPoints(lua, "garden");
    Click(300, 250); // nothing there
    Click(300, 250);
    EXPECT_EQ(Calls(), "IsClikThread\nAllowChangeCursor\nwrong_click 400 300\n"
                       "IsClikThread\nAllowChangeCursor\nwrong_click 400 300");
    qe::CSceneWidgetPtrT b(new qe::CSceneWidget());
    b->SetScene(level->GetSceneById("B"));
    widget->AddWidget(b);
    widget->CloseChildSceneById("B", true);
    EXPECT_EQ(Calls(), "");

    // Defined later, by the scripts themselves: the next calls find them.
    ASSERT_TRUE(lua.Run("clear_cursor, quest._OnCloseScene, quest.OnCloseScene, quest.OnLevelChanged ="
                        " saved[1], saved[2], saved[3], saved[4]\n"
                        "function quest.OnClose() calls[#calls + 1] = 'OnClose' return true end"));
    Click(300, 250);
    EXPECT_EQ(Calls(), "IsClikThread\nAllowChangeCursor\nwrong_click 400 300\nclear_cursor");
    qe::CSceneWidgetPtrT c(new qe::CSceneWidget());
    c->SetScene(level->GetSceneById("C"));
    widget->AddWidget(c);
    widget->CloseChildSceneById("C", false);
    EXPECT_EQ(Calls(), "_OnCloseScene C false dead true\nOnCloseScene C false\nOnLevelChanged");
    // A script's qe.OnClose runs the close each time it asks; the engine's ends run it once, whatever came before.
    EXPECT_TRUE(qe::OnClose(&lua));
    EXPECT_TRUE(qe::OnClose(&lua));
    EXPECT_TRUE(qe::CloseOnce(&lua));
    EXPECT_FALSE(qe::CloseOnce(&lua));
    EXPECT_EQ(Calls(), "OnClose\nOnClose\nOnClose");
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST_F(QuestFlow, NodeNumbersNameOnlyLiveNodes)
{
    const int n = qe::TreeNodeToInt(level.get());
    EXPECT_EQ(qe::TreeNodeToInt(level.get()), n);
    EXPECT_EQ(qe::IntToIntTreeNode(n), level.get());
    qe::CTreeNode* scene = level->GetSceneById("B");
    const int s = qe::TreeNodeToInt(scene);
    EXPECT_NE(s, n);
    EXPECT_EQ(qe::IntToIntTreeNode(s), scene);
    level->RemoveScene(*level->GetSceneById("B")); // the scene goes with its last holder
    EXPECT_EQ(qe::IntToIntTreeNode(s), nullptr);
    for (int forged : {0, -1, n + 1000, 0x7FFFFFFF})
        EXPECT_EQ(qe::IntToIntTreeNode(forged), nullptr) << forged;
    ASSERT_TRUE(lua.Run("forged = qe.IntToIntTreeNode(123456789)"));
    EXPECT_EQ(lua.Global("forged"), "nil");
}

} // namespace
