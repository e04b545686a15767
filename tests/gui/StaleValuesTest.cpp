// Widgets that a script keeps after the engine removed them (a key point, a table cell, a tab panel): every use
// gets the binding core's report and yields nothing. Before, the calls read the freed widgets.

#include "bindings/gui/GuiBinder.h"
#include "bindings/misc/MiscBinder.h"
#include "gui/editor/TableWidget.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/widgets/TabWidget.h"
#include "script/bind/Bind.h"
#include "tests/gui/EditorFixture.h"
#include "tests/gui/GuiXml.h"
#include "tests/support/script/ReportingLua.h"

#include <functional>
#include <memory>
#include <string>

namespace {

using kx::gui::CTableWidget;
using kx::gui::CTabWidget;
using kx::gui::CTimeLineWidget;

struct StaleValues : kx::test::EditorFixture {
    std::unique_ptr<kx::test::CReportingLua> lua;
    kx::test::CXmlDocs docs;

    void SetUp() override
    {
        EditorFixture::SetUp();
        kx::test::RegisterTestWidgets();
        lua = std::make_unique<kx::test::CReportingLua>("stale");
        kx::bindings::BindMisc(*lua);
        kx::bindings::BindGui(*lua);
    }
    void TearDown() override
    {
        lua.reset();
        EditorFixture::TearDown();
    }
    template <class W>
    void SetGlobal(const char* name, W* widget)
    {
        ASSERT_TRUE(kxbind::i::Ret<W*>::Push(lua->GetLuaState(), *lua, widget));
        lua_setglobal(lua->GetLuaState(), name);
    }
    // The code's global r after running it ("nil" for nil).
    std::string Run(const std::string& code)
    {
        lua->reports.clear();
        EXPECT_TRUE(lua->Run(code + "\nr = tostring(r)")) << code;
        lua_getglobal(lua->GetLuaState(), "r");
        const std::string text = lua_tostring(lua->GetLuaState(), -1);
        lua_pop(lua->GetLuaState(), 1);
        return text;
    }
    // The value was live, and is reported once removal went through.
    void ExpectGone(const std::string& use, const std::function<void()>& remove, const std::string& className)
    {
        remove();
        EXPECT_EQ(Run("r = " + use), "nil") << use;
        ASSERT_EQ(lua->reports.size(), 1u) << use;
        EXPECT_EQ(lua->reports[0], className + ": the engine object behind this value no longer exists.\n");
    }
};

TEST_F(StaleValues, AKeyPointKeptAfterItsRemoval)
{
    boost::intrusive_ptr<CTimeLineWidget> line(new CTimeLineWidget);
    line->Load(docs.Load(kx::test::SmallTimeLineXml), docs.Load("<GUITemplates/>"));
    SetGlobal("line", line.get());
    ASSERT_EQ(Run("bar = line.AddAnimationBar('position', 7); key = bar.InsertKeyPoint(10, false, 0); "
                  "frame = key.GetFrame; r = key.GetFrame()"),
              "10");
    // Removed widgets leave their parent at its next update.
    ExpectGone(
        "key.GetFrame()",
        [&] {
            Run("bar.RemoveKeyPoint(key)");
            line->Update();
        },
        "kx.gui.CTimeLineWidget.CKeyPointWidget");
    EXPECT_EQ(Run("r = frame()"), "nil");
    EXPECT_EQ(lua->reports.size(), 1u);
}

TEST_F(StaleValues, TableCellsKeptAfterClearingAndLoading)
{
    const auto& templates = docs.Load(R"(<GUITemplates><table_template id="t"/></GUITemplates>)");
    const auto& xml = docs.Load(R"(<table table_template="t"><named_object name="rows"><rows>
        <row><cell width="40" height="20"/></row></rows></named_object></table>)");
    boost::intrusive_ptr<CTableWidget> table(new CTableWidget);
    table->Load(xml, templates);
    SetGlobal("table", table.get());
    ASSERT_EQ(Run("cell = table.GetCell(0, 0); r = cell.GetSize().X"), "40");
    ExpectGone(
        "cell.GetSize()", [&] { table->ClearTable(); }, "kx.gui.CWidget");
    table->Load(xml, templates);
    ASSERT_EQ(Run("cell = table.GetCell(0, 0); r = cell.GetSize().X"), "40");
    ExpectGone(
        "cell.GetSize()", [&] { table->Load(xml, templates); }, "kx.gui.CWidget");
}

// A panel comes as a plain value: a reload of the tabs frees it, and the value kept from before reports.
TEST_F(StaleValues, ATabPanelKeptThroughAReload)
{
    const auto& templates = docs.Load(R"(<GUITemplates><tab_template id="tabs"/></GUITemplates>)");
    const auto& xml = docs.Load(R"(<tab_widget tab_template="tabs"><tabs>
        <tab caption="A"><label_widget id="a"/></tab><tab caption="B"/></tabs></tab_widget>)");
    boost::intrusive_ptr<CTabWidget> tabs(new CTabWidget);
    tabs->Load(xml, templates);
    SetGlobal("tabs", tabs.get());
    ASSERT_EQ(Run("panel = tabs.GetPanelContent(0); r = panel.GetFlags() >= 0"), "true");
    ExpectGone(
        "panel.GetFlags()",
        [&] {
            tabs->Load(xml, templates);
            tabs->Update();
        },
        "kx.gui.CWidget");
    // The panel the reload made is another object, and live.
    EXPECT_EQ(Run("r = tabs.GetPanelContent(0).GetFlags() >= 0"), "true");
}

} // namespace
