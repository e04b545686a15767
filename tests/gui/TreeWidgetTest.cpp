// The editor's tree: node model, handler questions and vetoes, scroll ranges, row hit tests, selection and
// drag and drop. Rows use the label font (20 pixels high, "A" and "B" 10 wide) and an indent of 16.
#include "GuiXml.h"
#include "RenderFixture.h"

#include "graphics/text/Font.h"
#include "graphics/text/FontCompiler.h"
#include "gui/editor/TreeWidget.h"
#include "gui/widgets/ScrollWidget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kx::test {
namespace {

using gui::CTreeWidget;
using CNode = CTreeWidget::CNode;
using IV = gui::CBaseWidget::IntVector;

constexpr int Shift = gui::CBaseWidget::ShiftPressed;
constexpr int Ctrl = gui::CBaseWidget::ControlPressed;

// Rows 20 high; the capitals A to H 10 pixels wide each.
struct CTreeFont {
    // A fixed cell of 10 by 20 for each letter lets the tests work out text widths by hand: "AB"
    // is 20 wide, "G" is 10. Only the letters A to H get a glyph, so a row whose width matters has
    // to be named from these.
    static std::string Xml()
    {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font><Font Padding=\"0 0 0 0\" PixHeight=\"20\" "
            "Baseline=\"5\" Space=\"6\" SymbolGap=\"0\" LineGap=\"4\"/>";
        for (char c = 'A'; c <= 'H'; ++c)
            xml += std::string("<Char Code=\"") + c + "\" Width=\"10\" Rect=\"0 0 10 20\"/>";
        return xml + "</font>";
    }
    // Xml() runs twice here, once for the bytes and once for their count. Both temporaries live
    // until the end of the full expression, and both hold the same text, so the pointer and the
    // size agree. The image is declared before the font, so it is built first and destroyed last.
    std::vector<uint32_t> image = graphics::CFontCompiler(32, 32).Compile(Xml().data(), Xml().size());
    graphics::CFont font;
    CTreeFont()
    {
        font.SetImage(reinterpret_cast<const uint8_t*>(image.data()));
        EXPECT_EQ(font.PixHeight, 20);
    }
};

// Records the actions its children send.
class CActionSink : public gui::CWidget {
public:
    CActionSink() : CWidget("", 0, 0) {}
    // Each action is copied into a string of its own, so the list stays valid whatever becomes of
    // the pointer after the call.
    void OnChildAction(const char* action, CWidget*) override { actions.emplace_back(action); }
    std::vector<std::string> actions;
};

// The shared setup of the tests: a tree inside a sink that records actions, with a handler that
// logs each event and answers from a table. The order of the members matters: the tree is given a
// pointer to the font, so the font stands before it and is destroyed after it.
struct TreeRig {
    CXmlDocs docs;
    CTreeFont font;
    boost::intrusive_ptr<CActionSink> sink{new CActionSink};
    boost::intrusive_ptr<CTreeWidget> tree{new CTreeWidget};
    std::vector<std::string> events;
    // Answers of the question events; unset ones allow.
    std::map<int, bool> answers;
    // The cast picks the constructor that takes a texture; with a null one the rows have no
    // picture, and text starts right after the indent.
    graphics::CImage icon{static_cast<graphics::CTexture*>(nullptr)};

    void Init()
    {
        // The offset of 16 is the indent that Row() counts with, and the line length of 40 is the
        // width expected of the drop line. The colours are written alpha, red, green, blue, so
        // "#255 0 0 255" is drawn as 0xFF0000FF.
        const auto& templates = docs.Load(R"(<GUITemplates>
            <tree_template id="t" offset="16" drag_line_length="40" color_selection="#255 0 0 255"
                           color_drag_target="#255 0 255 0"/>
          </GUITemplates>)");
        tree->LoadLook(docs.Load(R"(<tree tree_template="t"/>)"), templates, &font.font);
        tree->SetSize(300, 200);
        // The sink becomes the tree's parent, which is how the tree's actions arrive in
        // OnChildAction.
        sink->AddWidget(tree);
        // An event is logged as number, node and second node, for example "5:G:-" when there is no
        // second one. It is logged before the answer is looked up, so a vetoed question shows in
        // the list too.
        tree->SetEventHandler([this](CTreeWidget&, CTreeWidget::Events event, CNode& node, CNode* second) {
            events.push_back(std::to_string(int(event)) + ":" + Name(&node) + ":" + Name(second));
            const auto at = answers.find(int(event));
            return at == answers.end() || at->second;
        });
    }
    static std::string Name(const CNode* node)
    {
        if (!node)
            return "-";
        // A node without text is taken for the root, so test rows need a text. The characters are
        // narrowed one by one, which is enough for the plain letters used here.
        return node->GetText().empty() ? "root" : std::string(node->GetText().begin(), node->GetText().end());
    }
    CNode* Add(const char* text, CNode* parent = nullptr, bool group = false)
    {
        CNode* node =
            tree->AddNode(icon, std::u16string(text, text + std::char_traits<char>::length(text)), parent, 0, 0);
        // A refused add gives null, which is passed on to the test. Both flags are raised in one
        // call on the new node, so a group starts open and its children have rows of their own.
        if (node && group)
            node->RaiseFlag(CTreeWidget::FlagGroup | CTreeWidget::FlagExpanded);
        return node;
    }
    // Children's texts of a node, in order.
    static std::string Children(const CNode& parent)
    {
        std::string out;
        for (const CNode* c = parent.GetFirstChild(); c; c = c->GetNextSibling())
            out += (out.empty() ? "" : " ") + Name(c);
        return out;
    }
    // The names come in tree order, not in the order of selection, and include rows hidden in
    // collapsed branches. Rows may share a name, so a test that reads "B" has to know which B can
    // still be selected.
    std::string Selected() const
    {
        std::vector<CNode*> nodes;
        tree->GetSelectedNodes(nodes);
        std::string out;
        for (const CNode* n : nodes)
            out += (out.empty() ? "" : " ") + Name(n);
        return out;
    }
    // The middle of a row's text, row i (top-level rows are at depth 0).
    static IV Row(int i, int depth = 0) { return {depth * 16 + 16 + 5, i * 20 + 10}; }
    bool Press(IV pos, int keys = 0) { return tree->OnMouseDown(pos, gui::CBaseWidget::LeftButton, keys, false); }
    bool Release(IV pos) { return tree->OnMouseUp(pos, gui::CBaseWidget::LeftButton, 0, false); }
};

// GoogleTest builds a new fixture for each test, so the tree, the log and the answers start fresh
// every time.
struct TreeFixture : ::testing::Test, TreeRig {
    void SetUp() override { Init(); }
};

struct TreeDraw : DrawFixture, TreeRig {
    void SetUp() override
    {
        // This override hides the base's SetUp, so the drawing side has to be set up by an
        // explicit call.
        DrawFixture::SetUp();
        Init();
    }
    // The corners of what was drawn in one colour: (left, top, right, bottom).
    misc::Rect<float> Extent(uint32_t kind, uint32_t color) const
    {
        // The bounds start inside out, so the first matching vertex sets all four. If nothing was
        // drawn in the colour they stay at 1e9 and -1e9, which no expected rectangle equals.
        float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
        for (const auto& v : Drawn(kind))
            if (v.diffuse == color)
                l = std::min(l, v.x), t = std::min(t, v.y), r = std::max(r, v.x), b = std::max(b, v.y);
        return {l, t, r, b};
    }
};

TEST_F(TreeDraw, SelectionAndDropLineLieWhereTheRowsAreHit)
{
    tree->SetOffset(100, 50);
    Add("A");
    CNode* g = Add("G", nullptr, true);
    // The rows are A, G, AB, B from top to bottom. AB is row 2 at depth 1, so its text starts at
    // 100 + 2 * 16 = 132 and 50 + 2 * 20 = 90, and is 20 wide; less half a pixel this gives 131.5
    // and 89.5.
    Add("AB", g)->RaiseFlag(CTreeWidget::FlagSelected);
    Add("B");
    constexpr uint32_t selection = 0xFF0000FFu, dragTarget = 0xFF00FF00u;
    Frame([&] { tree->Draw(renderer.get()); });
    // The selected row is at depth 1, row 2: its text starts two indents in (vertices sit half a pixel up
    // and left).
    EXPECT_EQ(Extent(platform::PrimitiveType::TriangleList, selection),
              (misc::Rect<float>{131.5f, 89.5f, 151.5f, 109.5f}));
    CNode* hit = nullptr;
    misc::Rect<float> r;
    // The hit test takes positions relative to the tree, without its offset of (100, 50): y 50
    // lies in row 2, which spans 40 to 60, and x 40 lies in the text from 32 to 52.
    tree->FindNodeByPos({40, 50}, hit, r);
    EXPECT_EQ(Name(hit), "AB");

    // Dragging row 0 to the lower part of the last row draws the drop line under that row's text.
    ASSERT_TRUE(Press(Row(0)));
    // The last row starts at 60 and is split at its middle, so 15 pixels down means below it. The
    // line then lies at 50 + 80 = 130 and runs from 100 + 16 = 116 for 40 pixels, each less half a
    // pixel.
    tree->OnMouseMove({20, 60 + 15}, 0, false);
    ASSERT_EQ(Name(tree->GetDropTarget()), "B");
    Frame([&] { tree->Draw(renderer.get()); });
    EXPECT_EQ(Extent(platform::PrimitiveType::LineList, dragTarget),
              (misc::Rect<float>{115.5f, 129.5f, 155.5f, 129.5f}));
    // In a shorter view scrolled by a row, the rows move up by 20.
    tree->OnMouseUp({500, 500}, gui::CBaseWidget::LeftButton, 0, true);
    tree->ClearSelection();
    // The press on row 0 made A the only selected row, so AB has to be selected again before its
    // rectangle can be measured.
    g->GetFirstChild()->RaiseFlag(CTreeWidget::FlagSelected);
    // Four rows need 81 pixels and would fit in the old height of 200. At 50 there is room to
    // scroll by 20, and the check below makes sure that the value was taken and not clamped.
    tree->SetSize(300, 50);
    tree->SetScrollValue(true, 20);
    ASSERT_EQ(tree->GetScrollValue(true), 20.0f);
    Frame([&] { tree->Draw(renderer.get()); });
    EXPECT_EQ(Extent(platform::PrimitiveType::TriangleList, selection),
              (misc::Rect<float>{131.5f, 69.5f, 151.5f, 89.5f}));
}

TEST_F(TreeFixture, AddKeepsCallOrderAndRefusesParentsThatAreNoGroups)
{
    CNode* g = Add("G", nullptr, true);
    CNode* a = Add("A", g);
    ASSERT_TRUE(a);
    Add("B", g);
    Add("AB", g);
    EXPECT_EQ(Children(*g), "A B AB");
    EXPECT_EQ(Children(tree->GetRoot()), "G");
    events.clear();
    // A is no group, so the add is refused before the handler hears of it; that is why the log is
    // still empty afterwards.
    EXPECT_EQ(Add("X", a), nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(a->GetParent(), g);
    // Going one step on and one step back has to end at A again, which checks the links in both
    // directions.
    EXPECT_EQ(g->GetFirstChild()->GetNextSibling()->GetPrevSibling(), a);
}

TEST_F(TreeFixture, MoveAsksTheHandlerAndFollowsTheParentRules)
{
    struct Case {
        const char* what;
        bool allow;
        bool expected;
        std::string order; // top-level rows, then G's children
    };
    // A null parent stands for the top level, and there a null "after" means the first place. A
    // null parent together with any "after" is refused, even when that node is itself a top-level
    // row, as B is here.
    const Case cases[] = {
        {"vetoed", false, false, "A B G|C"},
        {"after under another parent", true, false, "A B G|C"},
        {"null parent, null after: first", true, true, "B A G|C"},
        {"null parent, top-level after: refused", true, false, "A B G|C"},
        {"into a group after its child", true, true, "B G|C A"},
        {"the root", true, false, "A B G|C"},
        {"a group below itself", true, false, "A B G|C"},
    };
    for (const Case& c : cases) {
        // Clearing removes the nodes of the previous case, so every pointer is fetched anew below.
        tree->Clear();
        CNode* a = Add("A");
        CNode* b = Add("B");
        CNode* g = Add("G", nullptr, true);
        CNode* child = Add("C", g);
        answers[CTreeWidget::EventCheckNodeParent] = c.allow;
        events.clear();
        const std::string what = c.what;
        bool moved = false;
        if (what == "vetoed" || what == "after under another parent")
            moved = tree->MoveNode(*a, nullptr, what == "vetoed" ? nullptr : child);
        else if (what == "null parent, null after: first")
            moved = tree->MoveNode(*b, nullptr, nullptr);
        else if (what == "null parent, top-level after: refused")
            moved = tree->MoveNode(*a, nullptr, b);
        else if (what == "into a group after its child")
            moved = tree->MoveNode(*a, g, child);
        else if (what == "the root")
            moved = tree->MoveNode(tree->GetRoot(), nullptr, nullptr);
        else
            moved = tree->MoveNode(*g, g, child);
        EXPECT_EQ(moved, c.expected) << c.what;
        EXPECT_EQ(Children(tree->GetRoot()) + "|" + Children(*g), c.order) << c.what;
        // This has to stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_FALSE(events.empty()) << c.what;
        EXPECT_EQ(events.front().substr(0, 2), "3:") << c.what;
        // The handler is asked first in every case, even for the root or for a group below itself.
        // A refused move leaves just that question in the log; a move that is carried out adds one
        // notice, which comes last.
        EXPECT_EQ(events.size(), moved ? 2u : 1u) << c.what;
        if (moved) {
            EXPECT_EQ(events.back().substr(0, 2), "1:") << c.what;
        }
    }
    answers.clear();
}

TEST_F(TreeFixture, RemoveTellsAfterLayoutAndClearEmptiesTheTree)
{
    Add("A");
    CNode* b = Add("B");
    float maxAtEvent = 0;
    // This replaces the logging handler. It reads the scroll range during the event: had the
    // removed row still been counted, the range would be 41 and not 21.
    tree->SetEventHandler([&](CTreeWidget& t, CTreeWidget::Events e, CNode&, CNode*) {
        if (e == CTreeWidget::EventNodeRemoved)
            maxAtEvent = t.GetScroll(true)->GetMaxValue();
        return true;
    });
    tree->RemoveNode(*b);
    EXPECT_EQ(maxAtEvent, 21.0f); // one row of 20, plus 1
    EXPECT_EQ(Children(tree->GetRoot()), "A");
    tree->RemoveNode(tree->GetRoot()); // ignored
    EXPECT_EQ(Children(tree->GetRoot()), "A");
    tree->Clear();
    EXPECT_EQ(tree->GetFirstNode(), nullptr);
    CNode* hit = nullptr;
    misc::Rect<float> r;
    // The point lay on row A before the tree was cleared, so a stale row list would show up here.
    tree->FindNodeByPos({20, 10}, hit, r);
    EXPECT_EQ(hit, nullptr);
}

TEST_F(TreeFixture, FlagsSelectionAndSearchesCoverCollapsedBranches)
{
    CNode* a = Add("A");
    a->RaiseFlag(CTreeWidget::FlagSelected);
    // With Selected already set, raising Selected and Expanded together adds nothing, so Expanded
    // stays clear.
    a->RaiseFlag(CTreeWidget::FlagSelected | CTreeWidget::FlagExpanded);
    EXPECT_FALSE(a->ReadFlag(CTreeWidget::FlagExpanded));
    // Clearing works with a mixed mask: Expanded was never set, yet Selected still goes.
    a->ClearFlag(CTreeWidget::FlagSelected | CTreeWidget::FlagExpanded);
    EXPECT_EQ(a->GetFlags(), 0);

    CNode* g = Add("G", nullptr, true);
    CNode* inner = Add("B", g);
    inner->SetUserData(7);
    g->ClearFlag(CTreeWidget::FlagExpanded);
    // B is selected while its group is closed, and before A. The list and the search by user data
    // have to find it without a visible row, and the list still puts A first.
    inner->RaiseFlag(CTreeWidget::FlagSelected);
    a->RaiseFlag(CTreeWidget::FlagSelected);
    EXPECT_EQ(Selected(), "A B");
    EXPECT_EQ(tree->FindNodeByUserData(7), inner);
    EXPECT_EQ(tree->FindNodeByUserData(8), nullptr);
    tree->UpdateNodes(); // opens every branch that holds a selection
    EXPECT_TRUE(g->ReadFlag(CTreeWidget::FlagExpanded));
    tree->ClearSelection();
    EXPECT_EQ(Selected(), "");
}

TEST_F(TreeFixture, ScrollRangesAndScrollToNodeFollowTheShownRows)
{
    std::vector<CNode*> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(Add("A"));
    // The range is the height of the rows plus 1: 5 * 20 + 1.
    EXPECT_EQ(tree->GetScroll(true)->GetMaxValue(), 101.0f);
    for (int i = 0; i < 25; ++i)
        rows.push_back(Add("B"));
    // 30 rows of 20 in a page of 200: the 10th row goes to the fourth place from the top.
    tree->ScrollToNode(*rows[9]);
    EXPECT_EQ(tree->GetScrollValue(true), 9 * 20 - 3 * 20.0f);
    // Three rows above row 1 would be 20 - 60 = -40, which is clamped to the top.
    tree->ScrollToNode(*rows[1]);
    EXPECT_EQ(tree->GetScrollValue(true), 0.0f);
    // Scrolled by 120, the point at y 10 lies on row 6 + 1.
    tree->ScrollToNode(*rows[9]);
    CNode* hit = nullptr;
    misc::Rect<float> r;
    tree->FindNodeByPos({20, 10}, hit, r);
    EXPECT_EQ(hit, rows[6]);
    // The rectangle comes back in view coordinates: 6 * 20 - 120 = 0.
    EXPECT_EQ(r.Y, 0.0f);
}

TEST_F(TreeFixture, RowHitTestIsHalfOpenAndTheSharedLineBelongsToTheUpperRow)
{
    CNode* a = Add("AB");
    CNode* g = Add("G", nullptr, true);
    CNode* b = Add("B", g);
    struct Case {
        float x, y;
        CNode* expected;
    };
    // Each row's rectangle is 21 high, so AB reaches y 21 and keeps the line from 20 to 21, while
    // y 21 goes to G. The right edge is outside: G's text spans 16 to 26, so x 25 hits and 26
    // misses. B is one level deeper, from 32 to 42. A y of exactly 0 hits nothing.
    const Case cases[] = {
        {20, 0, nullptr}, {20, 0.5f, a}, {35, 20.5f, a},    {20, 21, g},       {25, 30, g},       {26, 30, nullptr},
        {37, 45, b},      {41, 60, b},   {42, 45, nullptr}, {15, 45, nullptr}, {-1, 10, nullptr}, {20, 61, nullptr},
    };
    for (const Case& c : cases) {
        // The pointer starts as a value that is not null, so a miss passes only if the hit test
        // itself writes null.
        CNode* hit = reinterpret_cast<CNode*>(1);
        misc::Rect<float> r;
        tree->FindNodeByPos({c.x, c.y}, hit, r);
        EXPECT_EQ(hit, c.expected) << c.x << "," << c.y;
    }
}

TEST_F(TreeFixture, DropZonesSplitGroupsInThreeAndOtherRowsInTwo)
{
    CNode* dragged = Add("A");
    Add("B");
    CNode* group = Add("G", nullptr, true);
    // The group is closed and has no children, so the leaf directly follows it: the group's row
    // starts at 40 and the leaf's at 60.
    group->ClearFlag(CTreeWidget::FlagExpanded);
    CNode* leaf = Add("B");
    ASSERT_TRUE(Press(Row(0)));
    ASSERT_TRUE(tree->IsDragging());
    // Rows are 20 high with hit rectangles of 21: thirds at 7 and 14, half at 10.5.
    struct Case {
        int y;
        CNode* target;
        int position;
    };
    const Case cases[] = {
        {40 + 6, group, CTreeWidget::DropAbove}, {40 + 7, group, CTreeWidget::DropInto},
        {40 + 13, group, CTreeWidget::DropInto}, {40 + 14, group, CTreeWidget::DropBelow},
        {60 + 10, leaf, CTreeWidget::DropAbove}, {60 + 11, leaf, CTreeWidget::DropBelow},
    };
    for (const Case& c : cases) {
        tree->OnMouseMove({20, c.y}, 0, false);
        EXPECT_EQ(tree->GetDropTarget(), c.target) << c.y;
        EXPECT_EQ(tree->GetDropPosition(), c.position) << c.y;
    }
    // On itself and just above its next sibling nothing would move.
    tree->OnMouseMove(Row(0), 0, false);
    EXPECT_EQ(tree->GetDropTarget(), nullptr);
    // Two pixels into row 1 means above B, which is where A already stands.
    tree->OnMouseMove({20, 22}, 0, false);
    EXPECT_EQ(tree->GetDropTarget(), nullptr);
    EXPECT_EQ(tree->GetDraggedNode(), dragged);
}

TEST_F(TreeFixture, SelectionByPlainCtrlAndShiftPresses)
{
    CNode* g = Add("G", nullptr, true);
    Add("A", g);
    Add("B", g);
    Add("AB", g);
    Add("BA", g);
    CNode* other = Add("H", nullptr, true);
    Add("A", other)->RaiseFlag(CTreeWidget::FlagSelected);

    // Plain: only that row, notified every time, starts a drag; a right press does the same.
    sink->actions.clear();
    EXPECT_TRUE(Press(Row(1, 1)));
    // The second press changes nothing in the selection, yet the sink hears of it: two presses,
    // two actions.
    EXPECT_TRUE(tree->OnMouseDown(Row(1, 1), gui::CBaseWidget::RightButton, 0, false));
    EXPECT_EQ(Selected(), "A");
    EXPECT_EQ(sink->actions.size(), 2u);
    EXPECT_TRUE(tree->IsDragging());
    tree->OnMouseUp({500, 500}, gui::CBaseWidget::LeftButton, 0, true);
    EXPECT_FALSE(tree->IsDragging());

    // Ctrl toggles without a drag.
    EXPECT_TRUE(Press(Row(3, 1), Ctrl));
    EXPECT_EQ(Selected(), "A AB");
    EXPECT_FALSE(tree->IsDragging());
    // The second Ctrl press deselects AB, but AB stays the anchor for the Shift press below.
    EXPECT_TRUE(Press(Row(3, 1), Ctrl));
    EXPECT_EQ(Selected(), "A");

    // Shift: the range from the anchor (the Ctrl-pressed row) to the row; other branches keep theirs.
    Add("B", other)->RaiseFlag(CTreeWidget::FlagSelected);
    EXPECT_TRUE(Press(Row(1, 1), Shift));
    EXPECT_EQ(Selected(), "A B AB B");
    EXPECT_EQ(Name(tree->GetSelectionAnchor()), "AB");

    // A vetoed row stays out of the range.
    answers[CTreeWidget::EventOnNodeSelection] = false;
    // The Shift press first drops the old range in this branch. With each row from AB to BA vetoed
    // nothing replaces it, so the B that remains is the one under H.
    EXPECT_TRUE(Press(Row(4, 1), Shift));
    EXPECT_EQ(Selected(), "B");
    answers.clear();

    // Empty space: clears and notifies only when something was selected.
    sink->actions.clear();
    // Eight rows end at about 160, so y 190 is below them all. The press is not taken, and only
    // the first of the two has a selection to clear.
    EXPECT_FALSE(Press({20, 190}));
    EXPECT_EQ(Selected(), "");
    EXPECT_FALSE(Press({20, 190}));
    EXPECT_EQ(sink->actions, std::vector<std::string>{"selection_changed"});
}

TEST_F(TreeFixture, ExpanderAndDoubleClickCollapseAndDeselectTheBranch)
{
    CNode* g = Add("G", nullptr, true);
    CNode* a = Add("A", g);
    CNode* leaf = Add("B");
    a->RaiseFlag(CTreeWidget::FlagSelected);
    sink->actions.clear();
    EXPECT_TRUE(Press({4, 10})); // the expander column
    EXPECT_FALSE(g->ReadFlag(CTreeWidget::FlagExpanded));
    EXPECT_FALSE(a->ReadFlag(CTreeWidget::FlagSelected));
    EXPECT_EQ(sink->actions.size(), 1u);
    // Two rows are left once the group is closed: 2 * 20 + 1.
    EXPECT_EQ(tree->GetScroll(true)->GetMaxValue(), 41.0f);
    // The answer to this event means "handled". The logging handler says true unless told
    // otherwise, so false has to be set for the tree to toggle the branch itself.
    answers[CTreeWidget::EventTextDoubleClick] = false;
    EXPECT_TRUE(tree->OnDoubleClick(Row(0), 0, false));
    EXPECT_TRUE(g->ReadFlag(CTreeWidget::FlagExpanded));
    // A row without FlagGroup toggles too, though no box is drawn there.
    EXPECT_TRUE(Press({4, 50}));
    EXPECT_TRUE(leaf->ReadFlag(CTreeWidget::FlagExpanded));
    // A handler that takes the text's double click keeps the branch as it is.
    answers[CTreeWidget::EventTextDoubleClick] = true;
    EXPECT_TRUE(tree->OnDoubleClick(Row(0), 0, false));
    EXPECT_TRUE(g->ReadFlag(CTreeWidget::FlagExpanded));
    EXPECT_EQ(events.back(), "5:G:-");
}

TEST_F(TreeFixture, DropsMoveTheNodeAndRefuseItsOwnSubtree)
{
    struct Case {
        const char* what;
        int pressRow, pressDepth;
        int dropY;
        std::string order; // top level | G's children
        bool expandedEmpty;
    };
    // Rows: A, G (expanded: C, D), E (empty group).
    const Case cases[] = {
        {"below an expanded group: its last child", 0, 0, 20 + 18, "G E|C D A", false},
        {"into an empty group: expands it", 0, 0, 80 + 10, "G E|C D", true},
        {"below a top-level row", 2, 1, 80 + 18, "A G E C|D", false},
        {"a group over its own child: nothing", 1, 0, 40 + 10, "A G E|C D", false},
        {"vetoed parent: nothing", 0, 0, 40 + 10, "A G E|C D", false},
    };
    for (const Case& c : cases) {
        tree->Clear();
        Add("A");
        CNode* g = Add("G", nullptr, true);
        Add("C", g);
        Add("D", g);
        CNode* e = Add("E", nullptr, false);
        // Only the group flag is raised, so E starts closed and the case that drops into it can
        // show that it opens.
        e->RaiseFlag(CTreeWidget::FlagGroup);
        answers[CTreeWidget::EventCheckNodeParent] = std::string(c.what) != "vetoed parent: nothing";
        ASSERT_TRUE(Press(Row(c.pressRow, c.pressDepth))) << c.what;
        tree->OnMouseMove({20, c.dropY}, 0, false);
        // The log is cleared after the mouse move, because the question about the new parent
        // belongs to the move. What is left to record is what the release itself does.
        events.clear();
        sink->actions.clear();
        // This is worked out before the release: the tree still has its starting order, so it
        // differs from the expected order exactly when the case is meant to move something.
        const bool moved = Children(tree->GetRoot()) + "|" + Children(*g) != c.order;
        EXPECT_EQ(Release({20, c.dropY}), moved) << c.what;
        EXPECT_EQ(Children(tree->GetRoot()) + "|" + Children(*g), c.order) << c.what;
        EXPECT_EQ(e->ReadFlag(CTreeWidget::FlagExpanded), c.expandedEmpty) << c.what;
        if (c.expandedEmpty) {
            EXPECT_EQ(Children(*e), "A");
        }
        EXPECT_FALSE(tree->IsDragging());
        if (moved) {
            EXPECT_EQ(Selected(), "") << c.what;
            // The release sends the move notice and nothing else; it does not ask about the parent
            // again. The dragged row, selected by the press, ends up deselected.
            ASSERT_EQ(events.size(), 1u) << c.what;
            EXPECT_EQ(events[0].substr(0, 2), "1:");
            EXPECT_EQ(sink->actions, std::vector<std::string>{"selection_changed"}) << c.what;
        } else {
            for (const std::string& e : events)
                EXPECT_NE(e.substr(0, 2), "1:") << c.what;
        }
    }
    answers.clear();
}

TEST_F(TreeFixture, ADragEndedOutsideDropsNothingOnALaterRelease)
{
    Add("A");
    Add("B");
    CNode* g = Add("G", nullptr, true);
    ASSERT_TRUE(Press(Row(0)));
    // Ten pixels into G's row is its middle third, so an abandoned drop would have put A into G.
    tree->OnMouseMove({20, 50}, 0, false);
    ASSERT_EQ(tree->GetDropTarget(), g);
    EXPECT_FALSE(tree->OnMouseUp({500, 500}, gui::CBaseWidget::LeftButton, 0, true));
    // A Ctrl-click starts no drag; its release must not carry out the abandoned drop.
    EXPECT_TRUE(Press(Row(1), Ctrl));
    EXPECT_FALSE(Release(Row(1)));
    EXPECT_EQ(Children(tree->GetRoot()), "A B G");
}

TEST_F(TreeFixture, RemovingDraggedOrAnchoredBranchesLeavesNoDanglingNode)
{
    for (bool removeParent : {false, true}) {
        tree->Clear();
        CNode* g = Add("G", nullptr, true);
        CNode* a = Add("A", g);
        Add("B");
        ASSERT_TRUE(Press(Row(1, 1)));
        // Ten pixels into B's row is its upper half: A would leave G and land above B, a real
        // change, so there is a target to lose.
        tree->OnMouseMove({20, 50}, 0, false);
        ASSERT_EQ(tree->GetDraggedNode(), a);
        ASSERT_NE(tree->GetDropTarget(), nullptr);
        tree->RemoveNode(removeParent ? *g : *a);
        EXPECT_FALSE(tree->IsDragging());
        EXPECT_EQ(tree->GetDraggedNode(), nullptr);
        EXPECT_EQ(tree->GetDropTarget(), nullptr);
        EXPECT_EQ(tree->GetSelectionAnchor(), nullptr);
        // The rest of the gesture touches nothing that is gone.
        tree->OnMouseMove({20, 10}, 0, false);
        EXPECT_FALSE(Release({20, 10}));
        // With no anchor left, a Shift press selects just the pressed row. Row 0 is B when the
        // whole group went, and G when only its child did.
        EXPECT_TRUE(Press(Row(0), Shift));
        EXPECT_EQ(Selected(), removeParent ? "B" : "G");
    }
    // A handler that clears the tree while it is asked about a selection.
    tree->Clear();
    Add("A");
    // The pressed node is destroyed in the middle of the press. The press still counts as taken,
    // but it has to start no drag with a node that is gone.
    tree->SetEventHandler([](CTreeWidget& t, CTreeWidget::Events e, CNode&, CNode*) {
        if (e == CTreeWidget::EventOnNodeSelection)
            t.Clear();
        return true;
    });
    EXPECT_TRUE(Press(Row(0)));
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(tree->GetDraggedNode(), nullptr);
}

TEST_F(TreeFixture, DragNearAnEdgeScrollsOnePixelPerMove)
{
    for (int i = 0; i < 30; ++i)
        Add("A");
    tree->SetScrollValue(true, 100);
    ASSERT_TRUE(Press(Row(5)));
    // Each move near an edge scrolls by one pixel, however far the pointer went: two near the top
    // take 100 to 98, and one near the bottom of the 200-pixel view gives 99. The range of 601
    // keeps all these values clear of its ends.
    tree->OnMouseMove({20, 15}, 0, false);
    tree->OnMouseMove({20, 12}, 0, false);
    EXPECT_EQ(tree->GetScrollValue(true), 98.0f);
    tree->OnMouseMove({20, 195}, 0, false);
    EXPECT_EQ(tree->GetScrollValue(true), 99.0f);
    tree->OnMouseMove({20, 100}, 0, false);
    EXPECT_EQ(tree->GetScrollValue(true), 99.0f);
    // The wheel moves a row per step.
    tree->OnMouseWheel({30, 100}, 1, 0, false);
    EXPECT_EQ(tree->GetScrollValue(true), 79.0f);
}

TEST(TreeWidget, FactoryMakesItAndLoadWithoutAFontStopsBeforeTheScrolls)
{
    CXmlDocs docs;
    RegisterTestWidgets();
    auto tree = gui::CWidgetFactory::Instance().Create("tree_widget");
    ASSERT_TRUE(tree);
    tree->Load(docs.Load(R"(<tree tree_template="t"/>)"),
               docs.Load(R"(<GUITemplates><tree_template id="t" font="no such font"/></GUITemplates>)"));
    auto* t = static_cast<CTreeWidget*>(tree.get());
    EXPECT_EQ(t->GetScroll(true), nullptr);
    // Without scrolls and font the tree still takes nodes and answers hit tests.
    graphics::CImage none{static_cast<graphics::CTexture*>(nullptr)};
    ASSERT_TRUE(t->AddNode(none, u"A", 0, 0));
    // These calls check that a tree whose loading stopped early does not rely on its scrolls or
    // font: scrolling to a node has no effect to test, and the hit test has to answer null.
    t->ScrollToNode(*t->GetFirstNode());
    CNode* hit = nullptr;
    misc::Rect<float> r;
    t->FindNodeByPos({1, 1}, hit, r);
    EXPECT_EQ(hit, nullptr);
    EXPECT_TRUE(gui::CWidgetFactory::Instance().Create("table_widget"));
}

// A tree's layout entry gives it its id and size whether or not its template names a font it can find.
TEST(TreeLoad, TheLayoutsIdAndSizeApplyWithAndWithoutAFont)
{
    CXmlDocs docs;
    const auto& templates = docs.Load(R"(<GUITemplates><tree_template id="t" font="no such font"/></GUITemplates>)");
    for (const char* layout : {R"(<tree id="plain" width="120" height="80"/>)",
                               R"(<tree id="plain" width="120" height="80" tree_template="t"/>)"}) {
        // A new tree for each layout keeps the second from passing with an id or size left by the
        // first.
        boost::intrusive_ptr<CTreeWidget> tree(new CTreeWidget);
        tree->Load(docs.Load(layout), templates);
        EXPECT_STREQ(tree->GetId().c_str(), "plain") << layout;
        EXPECT_EQ(tree->GetSize().X, 120) << layout;
    }
}

} // namespace
} // namespace kx::test
