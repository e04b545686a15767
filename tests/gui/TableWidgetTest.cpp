// The editor's table: the grid from XML, flexible columns, the paged rows under a fixed title row, and
// row selection with its actions to the parent.
#include "GuiXml.h"

#include "gui/editor/TableWidget.h"
#include "gui/widgets/ScrollWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx::test {
namespace {

using gui::CTableWidget;
using IV = gui::CBaseWidget::IntVector;

class CActionSink : public gui::CWidget {
public:
    CActionSink() : CWidget("", 0, 0) {}
    void OnChildAction(const char* action, CWidget*) override { actions.emplace_back(action); }
    std::vector<std::string> actions;
};

// A cell whose content asks for width x height.
std::string Cell(int width, int height, int flex = 0)
{
    return "<cell flex=\"" + std::to_string(flex) + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"/>";
}

struct TableFixture : ::testing::Test {
    CXmlDocs docs;
    boost::intrusive_ptr<CActionSink> sink{new CActionSink};
    boost::intrusive_ptr<CTableWidget> table{new CTableWidget};
    const core::CSettingsGroup* templates = nullptr;

    void SetUp() override
    {
        RegisterTestWidgets();
        templates = &docs.Load(R"(<GUITemplates>
            <table_template id="plain" default_back_image="cell_back" default_selection_back="picked"/>
            <table_template id="paged" scroll_template="bar"/>
            <scroll_template id="bar"/>
          </GUITemplates>)");
        sink->AddWidget(table);
    }
    void Load(const std::string& keys, const std::vector<std::string>& rows)
    {
        std::string xml = "<table " + keys + "><named_object name=\"rows\"><rows>";
        for (const std::string& row : rows)
            xml += "<row>" + row + "</row>";
        table->Load(docs.Load(xml + "</rows></named_object></table>"), *templates);
    }
    int CellChildren() const
    {
        int count = 0;
        for (const auto& child : table->GetWidgets())
            count += child.get() != static_cast<gui::CWidget*>(table->GetScrollBar());
        return count;
    }
};

TEST_F(TableFixture, ShortRowsArePaddedAndClicksSelectTheirRow)
{
    Load(R"(table_template="plain" enable_selection="true")",
         {Cell(30, 20) + Cell(30, 20) + Cell(30, 20), Cell(30, 20), Cell(30, 20) + Cell(30, 20)});
    EXPECT_EQ(table->GetCellsCount(), (IV{3, 3}));
    EXPECT_EQ(table->GetCell(1, 2), nullptr);
    EXPECT_NE(table->GetCell(1, 0), nullptr);
    EXPECT_EQ(table->GetCell(3, 0), nullptr);
    EXPECT_EQ(table->GetCell(0, -1), nullptr);
    EXPECT_EQ(table->GetSize(), (gui::CBaseWidget::FloatVector{90, 60}));
    EXPECT_EQ(table->GetRow(2)[1].backName, CTableWidget::ImageName("cell_back"));
    // Rows lie 20 apart: a press at y 30 is in row 1, twice gives one action.
    table->OnMouseDown({10, 30}, gui::CBaseWidget::LeftButton, 0, false);
    table->OnMouseDown({10, 30}, gui::CBaseWidget::LeftButton, 0, false);
    EXPECT_EQ(table->GetSelectedRow(), 1);
    EXPECT_EQ(sink->actions, std::vector<std::string>{"row_selected"});
    // The filler place beside row 1 takes no click.
    table->OnMouseDown({70, 30}, gui::CBaseWidget::LeftButton, 0, false);
    EXPECT_EQ(table->GetSelectedRow(), 1);
    for (int ignored : {-1, 3})
        table->SelectRow(ignored);
    EXPECT_EQ(table->GetSelectedRow(), 1);
    table->OnDoubleClick({10, 50}, 0, false);
    EXPECT_EQ(sink->actions.back(), "table_double_click");

    EXPECT_EQ(CellChildren(), 12);
    table->ClearTable();
    EXPECT_EQ(CellChildren(), 0);
    EXPECT_EQ(table->GetCellsCount(), (IV{0, 0}));
    EXPECT_EQ(table->GetSelectedRow(), -1);
}

TEST_F(TableFixture, FlexColumnsShareTheSpareWidth)
{
    Load(R"(table_template="plain")", {Cell(50, 20) + Cell(40, 20, 1) + Cell(60, 20, 3)});
    // Preferred: the fixed 50 plus the widest need of a flexible column scaled to all shares (40 x 4 / 1).
    EXPECT_EQ(table->GetPreferredSize().X, 50 + 160.0f);
    table->SetSize(450, 20);
    EXPECT_EQ(table->GetColumnWidths(), (std::vector<float>{50, 100, 300}));
    EXPECT_EQ(table->GetCell(0, 2)->GetOffset().X, 150.0f);
    EXPECT_EQ(table->GetCell(0, 2)->GetSize().X, 300.0f);
}

TEST_F(TableFixture, PagedRowsScrollUnderAFixedTitle)
{
    std::vector<std::string> rows(10, Cell(40, 20) + Cell(40, 20));
    Load(R"(table_template="paged" table_height="3" has_title="true" enable_selection="true")", rows);
    gui::CScrollWidget* bar = table->GetScrollBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(table->GetSize().Y, 60.0f);
    EXPECT_EQ(bar->GetMaxValue(), 180.0f);
    EXPECT_EQ(bar->GetPageSize(), 40.0f);
    EXPECT_EQ(bar->GetOffset().Y, 20.0f);
    EXPECT_FALSE(bar->HasAnyFlag(gui::CBaseWidget::FlagHidden | gui::CBaseWidget::FlagDisabled));
    EXPECT_EQ(table->GetCell(0, 0)->GetLayer(), gui::CWidget::LayerAlwaysOnTop);

    // A wheel step towards the user moves a fifth of the page; the rows follow, the title stays.
    table->OnMouseWheel({10, 30}, -1, 0, false);
    EXPECT_EQ(bar->GetValue(), 8.0f);
    bar->SetValue(20);
    EXPECT_EQ(table->GetCell(0, 0)->GetOffset().Y, 0.0f);
    EXPECT_EQ(table->GetCell(1, 0)->GetOffset().Y, 0.0f);
    EXPECT_EQ(table->GetCell(2, 0)->GetOffset().Y, 20.0f);

    // The title row takes neither selection nor double clicks.
    table->SelectRow(0);
    EXPECT_EQ(table->GetSelectedRow(), -1);
    sink->actions.clear();
    // Row 1 lies under the title now: a click there is the title's alone.
    table->OnDoubleClick({10, 5}, 0, false);
    table->OnMouseDown({10, 5}, gui::CBaseWidget::LeftButton, 0, false);
    EXPECT_TRUE(sink->actions.empty());
    EXPECT_EQ(table->GetSelectedRow(), -1);
    table->OnMouseDown({10, 25}, gui::CBaseWidget::LeftButton, 0, false);
    EXPECT_EQ(table->GetSelectedRow(), 2);

    // Without paging the bar hides and nothing moves.
    Load(R"(table_template="paged" table_height="0")", rows);
    EXPECT_TRUE(table->GetScrollBar()->HasAnyFlag(gui::CBaseWidget::FlagHidden | gui::CBaseWidget::FlagDisabled));
    EXPECT_EQ(table->GetSize().Y, 200.0f);
    EXPECT_EQ(table->GetCell(9, 0)->GetOffset().Y, 180.0f);
}

TEST_F(TableFixture, ScriptRowsAppendAndFitAndRemovedRowsTakeTheSelectionAlong)
{
    Load(R"(table_template="plain" enable_selection="true")", {Cell(30, 20)});
    const auto& row = docs.Load("<row>" + Cell(70, 30) + Cell(10, 30) + "</row>");
    table->LoadRow(row, *templates);
    EXPECT_EQ(table->GetCellsCount(), (IV{2, 2}));
    table->FitCells();
    EXPECT_EQ(table->GetSize(), (gui::CBaseWidget::FloatVector{80, 50}));
    table->SelectRow(1);
    table->RemoveRow(0);
    EXPECT_EQ(table->GetSelectedRow(), 0);
    EXPECT_EQ(table->GetCellsCount(), (IV{2, 1}));
    table->ReloadRow(0);
    EXPECT_EQ(table->GetCellsCount(), (IV{2, 2}));
    EXPECT_EQ(CellChildren(), 6);
}

} // namespace
} // namespace kx::test
