// The editor's table: the grid from XML, flexible columns, the paged rows under a fixed title row, and
// row selection with its actions to the parent.
#include "GuiXml.h"
#include "RenderFixture.h"

#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "gui/editor/TableWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <set>
#include <tuple>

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

// A 2 x 2 table of 40 x 20 cells over a 150 x 10 line strip: 15 pieces of 10, each cut 8 wide from one pixel in.
struct TableDraw : DrawFixture {
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    core::CTextureDeclarations declarations;
    CXmlDocs docs;
    boost::intrusive_ptr<CTableWidget> table{new CTableWidget};

    void SetUp() override
    {
        DrawFixture::SetUp();
        kx::test::Bytes rows(150 * 10 * 3, 0xFF);
        kx::test::WriteFile("gfx/lines.png", kx::test::WritePng({150, 10, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}}));
        kx::test::WriteFile(
            "properties/resources.xml",
            std::string_view("<?xml version=\"1.0\"?><resources><surfaces><surface path=\"gfx/lines.png\"/>"
                             "</surfaces><group id=\"gui\"><image id=\"lines\" path=\"gfx/lines.png\"/>"
                             "</group></resources>"));
        ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
        core::CTextureManager::Instance().Reset();
        core::CTextureManager::Instance().BuildTextureInfo(declarations);
        RegisterTestWidgets();
        const auto& templates =
            docs.Load(R"(<GUITemplates><table_template id="t" lines_image="lines"/></GUITemplates>)");
        table->Load(docs.Load("<table table_template=\"t\"><named_object name=\"rows\"><rows><row>" + Cell(40, 20) +
                              Cell(40, 20) + "</row><row>" + Cell(40, 20) + Cell(40, 20) +
                              "</row></rows></named_object></table>"),
                    templates);
    }
    void TearDown() override
    {
        core::CTextureManager::Instance().Reset();
        DrawFixture::TearDown();
    }
};

using Quads = std::multiset<std::tuple<float, float, float, float, int>>;

// Every quad of the strip's texture drawn in one frame of the table as (x, y, width, height, first texel column),
// half a pixel moved back.
Quads DrawnQuads(TableDraw& f)
{
    f.Frame([&] { f.table->Draw(f.renderer.get()); });
    Quads quads;
    for (const auto& d : f.api->Device()->draws) {
        auto* texture = static_cast<CRecordingTexture*>(d.textures[0]);
        if (!texture || d.primitiveType != platform::PrimitiveType::TriangleList)
            continue;
        const float textureWidth = float(texture->Level(0)->desc.width);
        for (uint32_t q = 0; q + 6 <= d.vertexCount; q += 6) {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f, u0 = 1e9f;
            for (uint32_t i = q; i < q + 6; ++i) {
                const platform::ScreenVertex& v = d.Vertex(i);
                x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
                u0 = std::min(u0, v.u);
            }
            quads.insert({x0 + 0.5f, y0 + 0.5f, x1 - x0, y1 - y0, int(u0 * textureWidth + 0.5f)});
        }
    }
    return quads;
}

TEST_F(TableDraw, GridLinesAreCutFromTheStripAndPlacedOnTheCellBoundaries)
{
    const Quads quads = DrawnQuads(*this);
    // Pieces are 8 x 10: lw 8, lh 10. The grid is 80 x 40 with its inner lines at x 40 and y 20.
    const Quads expected = {
        {0, 15, 80, 10, 131}, // 13 inner horizontal
        {36, 0, 8, 40, 141},  // 14 inner vertical
        {36, 15, 8, 10, 81},  // 8 crossing
        {0, 0, 80, 10, 91},   // 9 top border
        {0, 30, 80, 10, 101}, // 10 bottom border
        {0, 0, 8, 40, 111},   // 11 left border
        {72, 0, 8, 40, 121},  // 12 right border
        {36, 0, 8, 10, 51},   // 5 top junction
        {36, 30, 8, 10, 71},  // 7 bottom junction
        {0, 15, 8, 10, 41},   // 4 left junction
        {72, 15, 8, 10, 61},  // 6 right junction
        {0, 0, 8, 10, 1},     // 0 top-left
        {72, 0, 8, 10, 11},   // 1 top-right
        {72, 30, 8, 10, 31},  // 3 bottom-right
        {0, 30, 8, 10, 21},   // 2 bottom-left
    };
    EXPECT_EQ(quads, expected);
}

// A script's rows wait for the fitting: until then the grid covers only the rows and columns its sizes cover
// (drawing them read past the sizes before).
TEST_F(TableDraw, RowsLoadedWithoutFittingAreNotDrawnInTheGridUntilFitted)
{
    const Quads before = DrawnQuads(*this);
    const auto& templates = docs.Load(R"(<GUITemplates><table_template id="t" lines_image="lines"/></GUITemplates>)");
    for (int i = 0; i < 3; ++i)
        table->LoadRow(docs.Load("<row>" + Cell(40, 20) + Cell(40, 20) + Cell(40, 20) + "</row>"), templates);
    ASSERT_EQ(table->GetCellsCount(), (gui::CBaseWidget::IntVector{3, 5}));
    EXPECT_EQ(DrawnQuads(*this), before);
    table->FitCells();
    const Quads fitted = DrawnQuads(*this);
    EXPECT_NE(fitted, before);
    EXPECT_TRUE(fitted.count({0, 0, 120, 10, 91})) << "the top border spans the three fitted columns";
}

} // namespace
} // namespace kx::test
