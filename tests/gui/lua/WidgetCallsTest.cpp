// Calls between widgets and Lua: what a Lua widget does with each kind of handler result, the actions that
// widgets driven from Lua report to their parent's table, tab panels found from Lua, the failed look-up named with
// the nil it left, and the demo's profile list filled by its script.

#include "LuaWindowFixture.h"

#include "core/settings/Settings.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/CheckboxWidget.h"
#include "gui/widgets/EditWidget.h"
#include "gui/widgets/ListWidget.h"
#include "gui/widgets/LuaWidget.h"
#include "gui/widgets/RadioButtonGroupWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "gui/widgets/SliderWidget.h"
#include "gui/widgets/TabWidget.h"
#include "script/bind/CallLua.h"

#include <fstream>
#include <sstream>

using namespace kx;
using namespace kx::test;

namespace {

using LuaWidgetCalls = LuaWindowFixture;

// Makes a 100 x 100 widget whose handlers are looked up in the given script table. The host is
// found by its id "ui", the default id of the fixture's CRecordingLua, so the widget calls the
// script the test has just run; that script has to define the table first.
boost::intrusive_ptr<gui::CLuaWidget> MakeLuaWidget(const char* table)
{
    boost::intrusive_ptr<gui::CLuaWidget> widget(new gui::CLuaWidget("scripted", 0, 0));
    widget->SetSize(100, 100);
    widget->SetLua("ui");
    widget->SetOverloadTable(table);
    return widget;
}

TEST_F(LuaWidgetCalls, HandlerResultsDecideConsumptionAndWhatIsReported)
{
    ASSERT_TRUE(lua.Run(R"(
        Keys = { calls = 0 }
        function Keys.__CreateInstance() return "" end
        function Keys.OnChar(w, char)
          Keys.calls = Keys.calls + 1
          if char == 1 then return true
          elseif char == 2 then return false
          elseif char == 3 then return 0
          elseif char == 4 then return
          elseif char == 5 then error("100%s broken %d")
          elseif char == 6 then error({ "a table" })
          end
        end)"));
    const auto widget = MakeLuaWidget("Keys");
    lua_State* L = lua.GetLuaState();
    // The stack height before any call, which each case must leave as it found it.
    const int height = lua_gettop(L);
    // Only a returned true consumes the character. A 0, though true in Lua, counts as false
    // without a report, while returning nothing counts as false and is reported, as are the two
    // errors.
    const struct {
        uint16_t character;
        bool consumed;
        const char* report; // a part of the one report, or null for none
    } cases[] = {
        {1, true, nullptr},
        {2, false, nullptr},
        {3, false, nullptr},
        {4, false,
         "CallLuaFunction: return value can't be converted to desired type. Keys.OnChar: the engine takes a boolean "
         "(bool), the script returned nil (or nothing)."},
        // The message is the text, not a format; Lua puts the position in front.
        {5, false, ": 100%s broken %d"},
        // Any other value is named by its type, at the handler's line.
        {6, false, ":11: (error object is a table value)\nstack traceback:"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a report can only come from the call that follows.
        lua.reports.clear();
        EXPECT_EQ(widget->OnChar(c.character, 0, 0, false), c.consumed) << c.character;
        if (c.report) {
            // Stops the test before the first report is read from an empty list.
            ASSERT_EQ(lua.reports.size(), 1u) << c.character;
            EXPECT_NE(lua.reports[0].find(c.report), std::string::npos) << lua.reports[0];
        } else {
            EXPECT_TRUE(lua.reports.empty()) << c.character << ": " << lua.reports.front();
        }
        // A handler that fails must not leave its error or results on the stack either, or
        // repeated failures would fill it.
        EXPECT_EQ(lua_gettop(L), height) << c.character;
    }
    // The count goes up before the branches, so it shows that the failing handlers ran too, once
    // each.
    EXPECT_EQ(lua.Global("Keys.calls"), "6");
}

TEST_F(LuaWidgetCalls, TheDrawHandlerGetsTheWidgetReadOnlyAndPositionsAsCopies)
{
    // DoDraw stores the type before it calls SetFlags, because that call raises an error and ends
    // the handler; stored later, the type would never be seen.
    ASSERT_TRUE(lua.Run(R"(
        Look = {}
        function Look.__CreateInstance() return "" end
        function Look.DoDraw(w, renderer) Look.type = __get_typeex(w) w.SetFlags(0) return true end
        function Look.OnMouseMove(w, pos) pos.X = 500 Look.x = pos.X return true end)"));
    const auto widget = MakeLuaWidget("Look");
    // The handler never touches the renderer, so none is needed.
    widget->DoDraw(nullptr);
    EXPECT_EQ(lua.Global("Look.type"), "kx.gui.CLuaWidget const");
    ASSERT_EQ(lua.reports.size(), 1u);
    // The widget arrives as const, so the look-up finds no SetFlags that fits and the call is
    // refused instead of changing the widget in the middle of drawing.
    EXPECT_NE(lua.reports[0].find("Can't match method to call 'kx.gui.CBaseWidget.SetFlags const'"), std::string::npos)
        << lua.reports[0];
    const gui::CBaseWidget::IntVector pos{3, 4};
    EXPECT_TRUE(widget->OnMouseMove(pos, 0, false));
    // The script sees its own change to the position, while the caller's X stays 3.
    EXPECT_EQ(lua.Global("Look.x"), "500");
    EXPECT_EQ(pos.X, 3);
}

TEST_F(LuaWidgetCalls, WidgetsDrivenFromLuaTellTheirParentsTable)
{
    // OnChildAction writes down each action with the child's id, and Drive returns the whole list
    // in the order heard. The second argument of the slider's SetValue decides whether the parent
    // is told: 0.5 is reported, 0.25 is set silently. The list needs its line before one can be
    // selected.
    ASSERT_TRUE(lua.Run(R"(
        Heard = { actions = {} }
        function Heard.__CreateInstance() return "" end
        function Heard.OnChildAction(w, action, child)
          table.insert(Heard.actions, action .. ":" .. child.GetId().c_str())
          return true
        end
        function Drive(scroll, slider, list, button, box, group, edit)
          scroll.SetMaxValue(10)
          scroll.SetValue(4)
          slider.SetValue(0.5, true)
          slider.SetValue(0.25, false)
          list.AddLine("one")
          list.SelectLine(0, true)
          button.OnButtonPressed()
          box.Check(true, true)
          group.Check(1)
          edit.OnTextChanged()
          return table.concat(Heard.actions, " ")
        end)"));
    // Declared before the widgets, so the textures outlive the images that point to them.
    CSizedTextures textures;
    const auto parent = MakeLuaWidget("Heard");
    const graphics::CImage image = textures.Image(20, 20);
    boost::intrusive_ptr<gui::CScrollWidget> scroll(
        new gui::CScrollWidget(image, image, image, image, true, "scroll", 0, 0));
    boost::intrusive_ptr<gui::CSliderWidget> slider(
        new gui::CSliderWidget(textures.Image(100, 10), image, "slider", 0, 0));
    boost::intrusive_ptr<gui::CListWidget> list(new gui::CListWidget(image, nullptr, nullptr, "list", 0, 0));
    boost::intrusive_ptr<gui::CButtonWidget> button(new gui::CButtonWidget(image, nullptr, "button", 0, 0));
    boost::intrusive_ptr<gui::CCheckboxWidget> box(new gui::CCheckboxWidget(image, image, nullptr, u"", "box", 0, 0));
    boost::intrusive_ptr<gui::CRadioButtonGroupWidget> group(
        new gui::CRadioButtonGroupWidget(u"a", u"b", nullptr, "group", 0, 0));
    // Made without an id, so its entry in the list ends right after the colon.
    boost::intrusive_ptr<gui::CEditWidget> edit(new gui::CEditWidget());
    // The widgets have to be children of the scripted parent before Drive runs, since the actions
    // are heard by the parent's table.
    for (const boost::intrusive_ptr<gui::CWidget>& child :
         std::initializer_list<boost::intrusive_ptr<gui::CWidget>>{scroll, slider, list, button, box, group, edit})
        parent->AddWidget(child);
    sounds.clear();
    // The returned characters are copied into a string at once, so later work in Lua cannot affect
    // them.
    const std::string heard = kxbind::CallLuaFunction<const char*>(lua, "Drive", scroll.get(), slider.get(), list.get(),
                                                                   button.get(), box.get(), group.get(), edit.get());
    // One entry for each widget: the silent slider change is missing, and so is anything from
    // setting the scroll bar's maximum.
    EXPECT_EQ(heard, "value_changed:scroll value_changed:slider line_selected:list pressed:button "
                     "check_changed:box change_checked:group text_changed:");
    EXPECT_EQ(scroll->GetValue(), 4);
    // The silent change did take effect, although the parent heard nothing of it.
    EXPECT_EQ(slider->GetValue(), 0.25f);
    EXPECT_EQ(group->GetChecked(), 1);
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

TEST_F(LuaWidgetCalls, TabPanelsAreFoundByIndexAndName)
{
    boost::intrusive_ptr<gui::CTabWidget> tabs(new gui::CTabWidget());
    tabs->Load(docs.Load(R"(<tab_widget><tabs><tab caption="A" id="first"/><tab caption="B" id="second"/></tabs>
        </tab_widget>)"),
               docs.Load("<GUITemplates/>"));
    // Panels count from 0, so index 1 and the name "second" give the same panel and index 2 is
    // past the end. The look-ups that find nothing go through tostring because table.concat raises
    // an error on a nil.
    ASSERT_TRUE(lua.Run(R"(
        function Panels(tabs)
          local byName, byIndex = tabs.GetPanelContent("second"), tabs.GetPanelContent(1)
          tabs.SelectPanel(1)
          return table.concat({ tabs.EnumPanels(), byName.GetId().c_str(), byIndex.GetId().c_str(),
            tostring(tabs.GetPanelContent(2)), tostring(tabs.GetPanelContent("none")), tabs.GetSelectedPanel() }, " ")
        end)"));
    EXPECT_EQ(std::string(kxbind::CallLuaFunction<const char*>(lua, "Panels", tabs.get())),
              "2 second second nil nil 1");
    // Asking for a panel that does not exist is no error: the script just gets nil.
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

// A failed look-up is named with the report of a nil only where it is the nil's likely origin: in the function that
// made it, from its line on, or on the line that called the helper that made it; not after a probe made by another
// function.
TEST_F(LuaWidgetCalls, AFailedLookUpIsNamedOnlyWithTheNilItLikelyLeft)
{
    // In the last function the order in time and in the text differ: the first pass makes the
    // failed look-up, and the second uses the nil on the line above it. The look-up ran earlier
    // but stands later, so it must not be named. In the two probe functions the look-up's nil was
    // only compared inside IsThere and never reached the failing local.
    ASSERT_TRUE(lua.Run(R"(
        local function Find(w, id) return w.GetWidget(id, true).get() end
        local function IsThere(w, id) return w.GetWidget(id, true).get() ~= nil end
        function UsedOnTheNextLine(w)
          local label = w.GetWidget("missing", true).get()
          label.SetText("x")
        end
        function CastOnTheSameLine(w)
          return __cast(w.GetWidget("missing", true).get(), kx.gui.CLabelWidget)
        end
        function HelperOnTheSameLine(w)
          Find(w, "missing").Show()
        end
        function ProbeThenAPlainLocal(w)
          IsThere(w, "missing")
          local plain
          plain.Show()
        end
        function ProbeThenAnotherFunction(w)
          IsThere(w, "missing")
          UsedLater()
        end
        function UsedLater()
          local plain
          return plain.x
        end
        function NilBeforeTheLookUpsLine(w)
          local plain
          for i = 1, 2 do
            if i == 2 then plain.Show() end
            w.GetWidget("missing", true)
          end
        end)"));
    // The widget has no children, so every search for "missing" fails, and its id "scripted" is
    // the one the hint names.
    const auto parent = MakeLuaWidget("");
    const struct {
        const char* function;
        const char* report; // a part of the one report
        bool named;
    } cases[] = {
        {"UsedOnTheNextLine", "attempt to index local 'label' (a nil value)", true},
        {"CastOnTheSameLine", "LuaCast: the value to cast is nil", true},
        {"HelperOnTheSameLine", "attempt to index a nil value", true},
        {"ProbeThenAPlainLocal", "attempt to index local 'plain' (a nil value)", false},
        {"ProbeThenAnotherFunction", "attempt to index local 'plain' (a nil value)", false},
        {"NilBeforeTheLookUpsLine", "attempt to index local 'plain' (a nil value)", false},
    };
    const std::string hint = "The nil may come from: GetWidget: no widget \"missing\" in \"scripted\"";
    for (const auto& c : cases) {
        lua.reports.clear();
        // The script error ends up in the reports and not as an exception here, so the loop goes
        // on to the next function.
        kxbind::CallLuaFunction<void>(lua, c.function, parent.get());
        // Exactly one report also shows that a failed look-up says nothing on its own; it is only
        // mentioned along with a later error.
        ASSERT_EQ(lua.reports.size(), 1u) << c.function;
        const std::string& report = lua.reports[0];
        EXPECT_NE(report.find(c.report), std::string::npos) << c.function << ": " << report;
        // Checked both ways: the hint has to be there when it is expected and absent when it is
        // not.
        EXPECT_EQ(report.find(hint) != std::string::npos, c.named) << c.function << ": " << report;
    }
}

// Uses no fixture, so it makes its own host, registers the widgets and silences the sounds itself.
TEST(DemoProfiles, TheOptionsProfileListIsFilledByTheScriptBestFirst)
{
    CRecordingLua lua{"main"};
    gui::RegisterStandardWidgets();
    gui::CWidgetSounds::SetPlayer([](const gui::CWidgetSounds::Name&) {});
    ASSERT_TRUE(lua.Run(DemoFile("scripts/options.lua")));
    ASSERT_TRUE(lua.Run(DemoFile("scripts/profiles.lua")));
    core::CSettings xml, templates;
    const std::string guiXml = DemoFile("properties/gui.xml"), templatesXml = DemoFile("properties/guitemplates.xml");
    ASSERT_TRUE(xml.LoadXmlBuffer(guiXml.data(), guiXml.size()));
    ASSERT_TRUE(templates.LoadXmlBuffer(templatesXml.data(), templatesXml.size()));
    boost::intrusive_ptr<gui::CWindow> options(new gui::CWindow());
    options->Load(xml.GetChild("GUI").GetChildByAttribute("window", "id", "demo_options"),
                  templates.GetChild("GUITemplates"));
    // The cast leaves a null as null, so the check below covers both a missing list and a widget
    // of another type.
    auto* list = dynamic_cast<gui::CListWidget*>(options->GetWidget("profiles", true).get());
    ASSERT_NE(list, nullptr);
    // The list is filled on the first update, not while the window loads.
    options->Update();
    ASSERT_EQ(list->EnumLines(), 6u);
    // Highest score first, from 1530 down to 410. The scores are padded on the left to six
    // characters, which is why the shorter one has an extra space before it.
    EXPECT_EQ(list->GetLine(0), u"Chen  1530");
    EXPECT_EQ(list->GetLine(5), u"Dana   410");
    EXPECT_EQ(list->GetSelectedLine(), 0);
    // A script that filled the list on every update would leave 12 lines here.
    options->Update();
    EXPECT_EQ(list->EnumLines(), 6u) << "filled once";
    gui::CWidgetSounds::SetPlayer({});
}

} // namespace
