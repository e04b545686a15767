// Windows with a Lua handler table: the events in both passes, the once-per-kind look-up, long handler names, child
// actions, script errors, dragging kept on the screen, tile steps, open and close sounds and effects, and tool tips.

#include "LuaWindowFixture.h"
#include "tests/gui/LabelFont.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include "gui/EffectFactory.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "gui/widgets/ToolTipHelperWidget.h"
#include "script/bind/CallLua.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace kx;
using namespace kx::test;
using gui::CLuaHandlers;
using gui::CWidgetManager;

namespace {

constexpr const char* kTemplates = R"(<GUITemplates>
  <button_template id="plain" sound_on_press="click" sound_on_over="hover"/>
  <window_template id="dialog" open_sound="open" close_sound="close" show_effect="test_show" hide_effect="nowhere"
                   label_template="tip"/>
  <label_template id="tip"/>
</GUITemplates>)";

// A window with the button "play" across its top, 30 high, and a widget with a tool tip below it.
std::string MenuXml(const char* attributes)
{
    return std::string("<window ") + attributes +
           R"(><vbox flex="1"><button_widget id="play" button_template="plain" width="100" height="30"/>)"
           R"(<test_widget id="hinted" width="60" height="20" tool_tip_text="AB"/></vbox></window>)";
}

struct WindowTest : LuaWindowFixture {
    CWidgetManager& manager = CWidgetManager::Instance();
};

TEST_F(WindowTest, EveryInputEventReachesTheTableInItsPasses)
{
    ASSERT_TRUE(lua.Run(R"(
        Probe = { log = {} }
        local function add(text) table.insert(Probe.log, text) end
        function Probe.OnMouseDown(w, p, button, keys, pass) add("down " .. p.X .. "," .. p.Y .. " " .. button .. " " .. keys .. " " .. tostring(pass)) return true end
        function Probe.OnMouseUp(w, p, button, keys, pass) add("up " .. tostring(pass)) return true end
        function Probe.OnMouseMove(w, p, keys, pass) add("move " .. p.X .. " " .. tostring(pass)) return false end
        function Probe.OnDoubleClick(w, p, keys, pass) add("double " .. tostring(pass)) return 1 end
        function Probe.OnMouseWheel(w, p, steps, keys, pass) add("wheel " .. steps .. " " .. tostring(pass)) return true end
        function Probe.OnKeyDown(w, key, keys, data, pass) add("key " .. key .. " " .. keys .. " " .. data .. " " .. tostring(w.IsCanDrag())) return true end
        function Probe.OnKeyUp(w, key, keys, data, pass) add("keyup " .. key) return true end
        function Probe.OnChar(w, c, keys, data, pass) add("char " .. c) return true end
        function Probe.log_text() return table.concat(Probe.log, "; ") end
    )"));
    const auto window = Open(MenuXml(R"(lua="ui" lua_overload_table="Probe")"), 400, 300, kTemplates);

    manager.OnMouseDown({150, 120}, 1, 2);
    manager.OnMouseUp({150, 120}, 1, 0);
    manager.OnMouseMove({7, 8}, 0);
    manager.OnDoubleClick({7, 8}, 0);
    manager.OnMouseWheel({7, 8}, -2, 0);
    manager.OnKeyDown(10001, 4, 77);
    manager.OnKeyUp(10002, 0, 0);
    manager.OnChar(65, 0, 0);

    EXPECT_EQ(lua.Global("Probe.log_text()"),
              "down 150,120 1 2 false; down 150,120 1 2 true; up false; up true; "
              "move 7 false; move 7 true; double false; double true; "
              "wheel -2 false; wheel -2 true; key 10001 4 77 true; keyup 10002; char 65");
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    // The handler took the press: the button beneath never saw it.
    EXPECT_NE(Find<gui::CButtonWidget>(*window, "play")->GetButtonState(), gui::CButtonWidget::StatePressed);
}

TEST_F(WindowTest, HandlersAreLookedUpOncePerEventKind)
{
    ASSERT_TRUE(lua.Run("Late = { keys = 0, chars = 0 } "
                        "function Late.OnKeyDown(w) Late.keys = Late.keys + 1 return true end"));
    const auto window = Open(MenuXml(R"(lua="ui" lua_overload_table="Late")"), 400, 300);
    const CLuaHandlers& handlers = window->GetHandlers();
    EXPECT_EQ(handlers.GetCached(CLuaHandlers::EventChar), 0);

    manager.OnChar(65, 0, 0);
    EXPECT_EQ(handlers.GetCached(CLuaHandlers::EventChar), -1);
    ASSERT_TRUE(lua.Run("function Late.OnChar(w) Late.chars = Late.chars + 1 return true end"));
    manager.OnChar(66, 0, 0);
    EXPECT_EQ(lua.Global("Late.chars"), "0"); // defined after the first character: not looked for again

    manager.OnKeyDown(1, 0, 0);
    EXPECT_EQ(handlers.GetCached(CLuaHandlers::EventKeyDown), 1);
    // Removed after it was found: reported at the call, the key counts as not handled.
    ASSERT_TRUE(lua.Run("Late.OnKeyDown = nil"));
    EXPECT_FALSE(window->OnKeyDown(1, 0, 0, false));
    ASSERT_EQ(lua.reports.size(), 1u);
    EXPECT_EQ(lua.reports[0], "CallLuaFunction: error - can't find function Late.OnKeyDown.");

    // Setting the table again forgets what was looked up.
    window->SetOverloadTable("Late");
    manager.OnChar(67, 0, 0);
    EXPECT_EQ(lua.Global("Late.chars"), "1");
    EXPECT_EQ(lua.Global("Late.keys"), "1");
}

TEST_F(WindowTest, HandlerNamesOf128CharactersAndMoreStillReachTheirFunctions)
{
    // "<table>.OnKeyDown" of 128 characters, and a dotted name far longer (each part within what a call takes).
    for (const std::string& table : {std::string(118, 'K'), "Deep." + std::string(250, 'd')}) {
        ASSERT_TRUE(lua.Run("Deep = Deep or {} Long = { keys = 0 } "
                            "function Long.OnKeyDown(w) Long.keys = Long.keys + 1 return true end " +
                            table + " = Long"));
        const auto window = Open(MenuXml(("lua=\"ui\" lua_overload_table=\"" + table + "\"").c_str()), 400, 300);
        EXPECT_TRUE(window->OnKeyDown(1, 0, 0, false)) << table.size() + 10 << " characters";
        EXPECT_EQ(lua.Global("Long.keys"), "1") << table.size() + 10 << " characters";
    }
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST_F(WindowTest, ButtonActionsReachOnChildActionAndSuperPassesPressesOn)
{
    ASSERT_TRUE(lua.Run(R"(
        Menu = { log = {} }
        function Menu.OnMouseDown(w, p, button, keys, pass) return w.SuperOnMouseDown(p, button, keys, pass) end
        function Menu.OnChildAction(w, action, child) table.insert(Menu.log, action .. " " .. child.GetId().c_str()) end
    )"));
    const auto window = Open(MenuXml(R"(lua="ui" lua_overload_table="Menu")"), 400, 300, kTemplates);
    ASSERT_EQ(Bounds(*window, "play"), misc::Rect<float>(0, 0, 400, 30));
    EXPECT_EQ(sounds, std::vector<std::string>{""}); // opened: the window's own (empty) open sound
    sounds.clear();

    manager.OnMouseMove({10, 10}, 0);
    manager.OnMouseDown({10, 10}, 0, 0);
    EXPECT_EQ(Find<gui::CButtonWidget>(*window, "play")->GetButtonState(), gui::CButtonWidget::StatePressed);
    EXPECT_FALSE(window->IsDragging()); // the button took the press
    manager.OnMouseUp({12, 12}, 0, 0);
    manager.OnMouseMove({300, 200}, 0);

    EXPECT_EQ(lua.Global("table.concat(Menu.log, '; ')"), "overed play; pressed play; lost_over play");
    EXPECT_EQ(sounds, (std::vector<std::string>{"hover", "click"}));
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST_F(WindowTest, ScriptErrorsAndBadResultsAreReportedOnceAndCountAsNotHandled)
{
    ASSERT_TRUE(
        lua.Run("Bad = { n = 0 } "
                "function Bad.OnKeyDown(w, key) Bad.n = Bad.n + 1 if key == 1 then error('broken handler') end end "
                "function Bad.OnMouseWheel(w) return 'yes' end"));
    const auto window = Open(MenuXml(R"(lua="ui" lua_overload_table="Bad")"), 400, 300);

    EXPECT_FALSE(window->OnKeyDown(1, 0, 0, false));
    ASSERT_EQ(lua.reports.size(), 1u);
    EXPECT_NE(lua.reports[0].find("broken handler"), std::string::npos) << lua.reports[0];
    EXPECT_FALSE(window->OnKeyDown(2, 0, 0, false));         // nil
    EXPECT_FALSE(window->OnMouseWheel({1, 1}, 1, 0, false)); // a string
    ASSERT_EQ(lua.reports.size(), 3u);
    // Each names its handler: the same refusal from another handler is another report.
    EXPECT_EQ(lua.reports[1], "CallLuaFunction: return value can't be converted to desired type. Bad.OnKeyDown: the "
                              "engine takes a boolean (bool), the script returned nil (or nothing).\nCalled by the "
                              "engine as Bad.OnKeyDown.");
    EXPECT_EQ(lua.reports[2], "CallLuaFunction: return value can't be converted to desired type. Bad.OnMouseWheel: the "
                              "engine takes a boolean (bool), the script returned a string.\nCalled by the engine as "
                              "Bad.OnMouseWheel.");
    EXPECT_EQ(lua.Global("Bad.n"), "2");
}

TEST_F(WindowTest, WithoutTableChildActionsGoToTheActionScriptAndInputToTheBase)
{
    ASSERT_TRUE(lua.Run("Actions = {} function Actions.Got(w, action, child) Actions.last = action .. ':' .. "
                        "child.GetId().c_str() end"));
    const auto window = Open(MenuXml(R"(lua="ui" on_action_script="Actions.Got")"), 400, 300, kTemplates);
    manager.OnMouseDown({10, 10}, 0, 0);
    manager.OnMouseUp({10, 10}, 0, 0);
    EXPECT_EQ(lua.Global("Actions.last"), "pressed:play");

    // No host: nothing is called and nothing reported.
    const auto silent = Open(MenuXml(R"(on_action_script="Actions.Got")"), 400, 300, kTemplates);
    ASSERT_TRUE(lua.Run("Actions.last = nil"));
    manager.OnMouseDown({10, 10}, 0, 0);
    manager.OnMouseUp({10, 10}, 0, 0);
    EXPECT_EQ(lua.Global("Actions.last"), "nil");
    EXPECT_TRUE(lua.reports.empty());
}

// A moveable dialog 200 x 100 at (100, 100), the child window of a plain main window.
struct DragTest : WindowTest {
    boost::intrusive_ptr<gui::CWindow> dialog;
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(lua.Run("Refuse = {} function Refuse.OnMouseDown() return false end"));
        boost::intrusive_ptr<gui::CBaseWindow> main(new gui::CBaseWindow("main"));
        main->SetSize(1024, 768);
        manager.SetMainWindow(main);
        manager.SwitchWindow();
        dialog = new gui::CWindow();
        dialog->Load(docs.Load(MenuXml(R"(lua="ui" lua_overload_table="Refuse" moveable="true")")),
                     docs.Load(kTemplates));
        dialog->UpdateLayout();
        dialog->SetSize(200, 100);
        dialog->SetOffset(100, 100);
        main->AddChildWindow(dialog);
    }
};

TEST_F(DragTest, ARefusedPressStartsADragThatStaysOnTheScreen)
{
    manager.OnMouseDown({110, 110}, 0, 0); // over the button
    EXPECT_TRUE(dialog->IsDragging());
    EXPECT_NE(Find<gui::CButtonWidget>(*dialog, "play")->GetButtonState(), gui::CButtonWidget::StatePressed);

    manager.OnMouseMove({160, 150}, 0);
    EXPECT_EQ(dialog->GetOffset(), misc::Vector<float>(150, 140));
    manager.OnMouseMove({-900, -900}, 0);
    EXPECT_EQ(dialog->GetOffset(), misc::Vector<float>(0, 0));
    manager.OnMouseMove({5000, 5000}, 0);
    EXPECT_EQ(dialog->GetOffset(), misc::Vector<float>(1024 - 200, 768 - 100));
    manager.OnMouseUp({5000, 5000}, 0, 0);
    EXPECT_FALSE(dialog->IsDragging());
    manager.OnMouseMove({0, 0}, 0);
    EXPECT_EQ(dialog->GetOffset(), misc::Vector<float>(1024 - 200, 768 - 100));
}

TEST_F(DragTest, AWindowWiderThanTheScreenStaysBetweenTheTwoBounds)
{
    dialog->SetSize(1200, 100);
    manager.OnMouseDown({110, 110}, 0, 0);
    manager.OnMouseMove({5000, 110}, 0);
    EXPECT_EQ(dialog->GetOffset().X, 0);
    manager.OnMouseMove({-5000, 110}, 0);
    EXPECT_EQ(dialog->GetOffset().X, 1024 - 1200);
}

TEST_F(DragTest, PressesOutsideOrWithDraggingOffDoNotDrag)
{
    manager.OnMouseDown({400, 400}, 0, 0); // outside the dialog, inside its coordinates' reach
    EXPECT_FALSE(dialog->IsDragging());
    manager.OnMouseUp({400, 400}, 0, 0);
    dialog->SetCanDrag(false);
    manager.OnMouseDown({150, 150}, 0, 0);
    EXPECT_FALSE(dialog->IsDragging());
}

TEST_F(WindowTest, TileStepsRoundTheInnerAreaUp)
{
    CSizedTextures textures;
    boost::intrusive_ptr<gui::CWindow> window(new gui::CWindow(textures.Image(96, 96), "tiled"));
    EXPECT_EQ(window->GetSize(), misc::Vector<float>(96, 96));
    window->SetTileStep(10, 0);
    window->SetSize(100, 100); // inner 36 x 36 (cells of 32)
    EXPECT_EQ(window->GetSize(), misc::Vector<float>(104, 100));
    window->SetTileStep(10, 7);
    window->SetSize(124, 99); // inner 60 x 35: already whole steps
    EXPECT_EQ(window->GetSize(), misc::Vector<float>(124, 99));
    window->SetSize(124, 100);
    EXPECT_EQ(window->GetSize(), misc::Vector<float>(124, 106));
    // The background follows the window.
    EXPECT_EQ(window->GetBackground()->GetSize(), window->GetSize());
    // A step beyond a float's exact integers: the snapped size is set once (it recursed until the stack ran out).
    window->SetTileStep(16777217, 16777217);
    window->SetSize(100, 100);
    EXPECT_EQ(window->GetSize(), misc::Vector<float>(16777280.0f, 16777280.0f)); // 16777281 as a float
}

// A window a script loads with a template id that does not exist is named with its element, the closest template id
// and the script's line that loaded it; the engine's own loads have no line to name.
TEST_F(WindowTest, AnUnknownTemplateIsNamedWithTheScriptLineThatLoadedTheWindow)
{
    CScratchFolder folder(CScratchFolder::Enter, "kx_window_template");
    std::filesystem::create_directories("scripts");
    std::ofstream("scripts/options.lua") << "function OpenOptions(group, templates)\n"
                                            "  kx.gui.CWindow().Load(group, templates)\n"
                                            "end\n";
    ASSERT_TRUE(lua.LoadScript("scripts/options.lua"));
    const core::CSettingsGroup& templates = docs.Load(kTemplates);
    const core::CSettingsGroup& group = docs.Load(R"(<window id="options" window_template="dialgo"/>)");
    const std::string miss = "window_template \"dialgo\" not found (closest: \"dialog\")";
    CLogCapture log;
    kxbind::CallLuaFunction<void>(lua, "OpenOptions", &group, &templates);
    EXPECT_EQ(log.Count("<window id=\"options\"> (loaded at scripts/options.lua:2): " + miss), 1) << log.Text();
    boost::intrusive_ptr<gui::CWindow>(new gui::CWindow())->Load(group, templates);
    EXPECT_EQ(log.Count("<window id=\"options\">: " + miss), 1) << log.Text();
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST_F(WindowTest, OpeningPlaysTheSoundEachTimeAndTheShowEffectOnce)
{
    // The factory lives as long as the process: its creator counts in a static.
    static int made = 0;
    made = 0;
    gui::CEffectFactory::Instance().Register(u"test_show", [] {
        ++made;
        return new gui::CEffect();
    });
    const auto window = Open(R"(<window window_template="dialog"/>)", 100, 100, kTemplates);
    window->OnWindowOpened();
    EXPECT_TRUE(window->OnWindowClosing());
    EXPECT_TRUE(window->OnWindowClosing());
    EXPECT_EQ(sounds, (std::vector<std::string>{"open", "open", "close", "close"}));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(window->GetEffects().size(), 1u); // the unknown hide effect starts nothing
}

struct ToolTipTest : WindowTest {
    core::CTimeManager time{[this] { return clock; }};
    double clock = 1000;
    void Advance(double ms)
    {
        clock += ms;
        time.Update();
    }
};

TEST_F(ToolTipTest, ShownAtTheFirstUpdateAfterHalfASecondAndHiddenOnLeave)
{
    time.Update();
    const auto window = Open(MenuXml(R"(window_template="dialog")"), 400, 300, kTemplates);
    const misc::Rect<float> hinted = Bounds(*window, "hinted");
    gui::CLabelWidget* label = window->GetToolTipLabel();
    ASSERT_TRUE(label);
    CLabelFont font;
    label->SetFont(&font.font);
    EXPECT_TRUE(label->HasAnyFlag(gui::CBaseWidget::FlagHidden));

    manager.OnMouseMove({int(hinted.X) + 20, int(hinted.Y) + 5}, 0);
    Advance(500);
    window->Update();
    EXPECT_TRUE(label->HasAnyFlag(gui::CBaseWidget::FlagHidden));
    Advance(1);
    window->Update();
    ASSERT_FALSE(label->HasAnyFlag(gui::CBaseWidget::FlagHidden));
    EXPECT_EQ(label->GetText(), u"AB");
    const misc::Vector<float> size = label->GetSize();
    EXPECT_EQ(label->GetOffset(), misc::Vector<float>(hinted.X + 20 - size.X / 2, hinted.Y + 5 + 30));

    manager.OnMouseMove({int(hinted.X) + 25, int(hinted.Y) + 6}, 0); // moves inside keep it where it is
    EXPECT_FALSE(label->HasAnyFlag(gui::CBaseWidget::FlagHidden));
    manager.OnMouseMove({390, 290}, 0);
    EXPECT_TRUE(label->HasAnyFlag(gui::CBaseWidget::FlagHidden));
}

TEST_F(ToolTipTest, StoppedOrUnderAChildWindowNothingIsShown)
{
    time.Update();
    const auto window = Open(MenuXml(R"(window_template="dialog")"), 400, 300, kTemplates);
    const misc::Rect<float> hinted = Bounds(*window, "hinted");
    auto* helper = Find<gui::CToolTipHelperWidget>(*window, "ToolTipHelperWidget");
    manager.OnMouseMove({int(hinted.X) + 2, int(hinted.Y) + 2}, 0);
    helper->StopShowToolTip();
    Advance(600);
    window->Update();
    EXPECT_TRUE(window->GetToolTipLabel()->HasAnyFlag(gui::CBaseWidget::FlagHidden));

    // The helper's window is not the topmost one.
    window->AddChildWindow(new gui::CWindow());
    EXPECT_TRUE(helper->OnMouseMove({2, 2}, 0, false) == false);
    Advance(600);
    window->Update();
    EXPECT_TRUE(window->GetToolTipLabel()->HasAnyFlag(gui::CBaseWidget::FlagHidden));
    EXPECT_TRUE(helper->IsShown()); // it asked once and waits for the pointer to leave
}

// A widget greyed or hidden, or inside one, shows no tool tip (a greyed one's text says what it would do), and one
// shown goes when the widget greys or hides under the pointer; given back, it shows as before. A button greys its own
// way (its disabled state, which still hears the pointer), as the sample's greyed buttons do.
TEST_F(ToolTipTest, AWidgetGreyedOrHiddenShowsNone)
{
    time.Update();
    const auto window = Open(R"(<window window_template="dialog"><vbox flex="1">
        <test_widget id="box" width="200" height="60"><vbox flex="1">
          <button_widget id="button" button_template="plain" width="100" height="30" tool_tip_text="AB"/>
          <test_widget id="hinted" width="60" height="20" tool_tip_text="AB"/></vbox></test_widget></vbox></window>)",
                             400, 300, kTemplates);
    gui::CLabelWidget* label = window->GetToolTipLabel();
    auto* button = Find<gui::CButtonWidget>(*window, "button");
    gui::CBaseWidget* hinted = Find<gui::CBaseWidget>(*window, "hinted");
    gui::CBaseWidget* box = Find<gui::CBaseWidget>(*window, "box");
    ASSERT_TRUE(label && button && hinted && box);
    const auto hidden = [&] { return label->HasAnyFlag(gui::CBaseWidget::FlagHidden); };
    const auto flag = [](gui::CBaseWidget* w, int f) {
        return [w, f](bool on) { on ? w->AddFlags(f) : w->RemFlags(f); };
    };
    struct Case {
        const char* how;
        gui::CBaseWidget* pointed;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"the widget greyed", hinted, flag(hinted, gui::CBaseWidget::FlagDisabled)},
        {"the button greyed", button, [&](bool on) { button->DisableButton(on); }},
        {"the button greyed by its flag", button, flag(button, gui::CBaseWidget::FlagDisabled)},
        {"the widget around it greyed", button, flag(box, gui::CBaseWidget::FlagDisabled)},
        {"the widget hidden", hinted, flag(hinted, gui::CBaseWidget::FlagHidden)},
        {"the widget around it hidden", button, flag(box, gui::CBaseWidget::FlagHidden)},
    };
    int x = 1;
    for (const Case& c : cases) {
        const misc::Rect<float> at = Bounds(*c.pointed);
        // Each case moves the pointer to a new place on the widget: a move in place is no move.
        const auto rest = [&] {
            manager.OnMouseMove({int(at.X) + (x++ % 20) + 5, int(at.Y) + 5}, 0);
            Advance(600);
            window->Update();
        };
        c.set(true);
        rest();
        EXPECT_TRUE(hidden()) << c.how << ": a tip shows";
        c.set(false);
        rest();
        ASSERT_FALSE(hidden()) << c.how << ": given back, no tip shows";
        EXPECT_EQ(label->GetText(), u"AB");
        c.set(true);
        window->Update();
        EXPECT_TRUE(hidden()) << c.how << ": the tip shown stays";
        Advance(600);
        window->Update();
        EXPECT_TRUE(hidden()) << c.how << ": the tip comes back";
        c.set(false);
        manager.OnMouseMove({390, 290}, 0);
    }
}

// A window opened over a widget whose tip shows takes the tip away: drawn after the window's own widgets and child
// windows, it would cover the new window. The pointer back on the widget once the window closed shows it again.
TEST_F(ToolTipTest, AWindowOpenedOverItTakesTheTipAway)
{
    time.Update();
    const auto window = Open(MenuXml(R"(window_template="dialog")"), 400, 300, kTemplates);
    const misc::Rect<float> hinted = Bounds(*window, "hinted");
    gui::CLabelWidget* label = window->GetToolTipLabel();
    ASSERT_TRUE(label);
    const auto hidden = [&] { return label->HasAnyFlag(gui::CBaseWidget::FlagHidden); };
    manager.OnMouseMove({int(hinted.X) + 20, int(hinted.Y) + 5}, 0);
    Advance(600);
    manager.SwitchWindow();
    ASSERT_FALSE(hidden());

    window->AddChildWindow(new gui::CWindow());
    manager.SwitchWindow();
    EXPECT_TRUE(hidden()) << "the tip stays over the window opened over it";
    Advance(600);
    manager.SwitchWindow();
    EXPECT_TRUE(hidden());

    window->RemoveChildWindow();
    manager.SwitchWindow();
    manager.OnMouseMove({int(hinted.X) + 21, int(hinted.Y) + 5}, 0);
    Advance(600);
    manager.SwitchWindow();
    EXPECT_FALSE(hidden());
}

TEST_F(WindowTest, ToolTipsAtTheEdgesEndAtThem)
{
    CLabelFont font; // "AB" is 20 x 20
    const auto window = Open(R"(<window window_template="dialog"/>)", 200, 100, kTemplates);
    gui::CLabelWidget* label = window->GetToolTipLabel();
    ASSERT_TRUE(label);
    label->SetFont(&font.font);
    window->ShowToolTip({100, 10}, u"AB");
    EXPECT_EQ(Bounds(*label), misc::Rect<float>(90, 10, 20, 20));
    window->ShowToolTip({199, 95}, u"AB");
    EXPECT_EQ(Bounds(*label), misc::Rect<float>(180, 80, 20, 20));
    window->ShowToolTip({-50, -3}, u"AB");
    EXPECT_EQ(Bounds(*label), misc::Rect<float>(0, 0, 20, 20));

    // With a background and negative insets it is the background that ends at the edge.
    const auto framed =
        Open(R"(<window window_template="framed"/>)", 200, 100,
             R"(<GUITemplates><window_template id="framed" label_template="tip" tool_tip_background="tipback">
                                  <tool_tip_background_insets left="-4" right="-6" top="-2" bottom="-3"/></window_template>
                                  <label_template id="tip"/></GUITemplates>)");
    framed->GetToolTipLabel()->SetFont(&font.font);
    framed->ShowToolTip({199, 95}, u"AB");
    EXPECT_EQ(Bounds(*framed->GetToolTipLabel()), misc::Rect<float>(200 - 6 - 20, 100 - 3 - 20, 20, 20));
    framed->Update();
    EXPECT_EQ(Bounds(*framed->GetToolTipBackground()), misc::Rect<float>(170, 75, 30, 25));
}

} // namespace
