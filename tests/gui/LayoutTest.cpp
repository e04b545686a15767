// Layout boxes built from a widget's settings: flex shares, alignment, packing, insets, absolute children,
// minimum sizes, fitting to content and preferred sizes, and what happens when a child dies.

#include "GuiXml.h"

#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

using namespace kx;
using namespace kx::test;
using Box = gui::CBaseWidget::CLayoutBox;
using misc::Rect;
using misc::Vector;

TEST(Layout, FlexChildrenShareWhatTheFixedOnesAndTheInsetsLeave)
{
    CXmlDocs docs;
    // The first insets counts wherever it stands among the children; a second one is not read.
    const char* const screens[] = {R"(
        <window width="300" height="100">
          <hbox width="300" height="100">
            <insets left="10" right="10" top="5" bottom="5"/>
            <test_widget id="fixed" width="70"/>
            <test_widget id="one" flex="1"/>
            <test_widget id="two" flex="2"/>
          </hbox>
        </window>)",
                                   R"(
        <window width="300" height="100">
          <hbox width="300" height="100">
            <test_widget id="fixed" width="70"/>
            <insets left="10" right="10" top="5" bottom="5"/>
            <test_widget id="one" flex="1"/>
            <insets left="50"/>
            <test_widget id="two" flex="2"/>
          </hbox>
        </window>)"};
    for (const char* screen : screens) {
        SCOPED_TRACE(screen);
        auto window = LoadWindow(docs, screen);
        window->SetSize(300, 100);
        EXPECT_EQ(Bounds(*window, "fixed"), Rect<float>(10, 5, 70, 90));
        EXPECT_EQ(Bounds(*window, "one"), Rect<float>(80, 5, 70, 90));
        EXPECT_EQ(Bounds(*window, "two"), Rect<float>(150, 5, 140, 90));
    }

    // A vbox stacks: the same shares go to heights, and a spacer takes room of its own.
    auto column = LoadWindow(docs, R"(
        <window>
          <vbox height="200" width="50">
            <test_widget id="top" height="20"/>
            <spacer height="30"/>
            <test_widget id="rest" flex="1"/>
          </vbox>
        </window>)");
    column->SetSize(50, 200);
    EXPECT_EQ(Bounds(*column, "top"), Rect<float>(0, 0, 50, 20));
    EXPECT_EQ(Bounds(*column, "rest"), Rect<float>(0, 50, 50, 150));
}

TEST(Layout, AlignPlacesAcrossTheAxisAndPackPlacesTheRun)
{
    struct Case {
        const char* keys;
        Rect<float> first;
        Rect<float> second;
    };
    const Case cases[] = {
        {R"(align="center")", {0, 40, 50, 20}, {50, 45, 30, 10}},
        {R"(align="end")", {0, 80, 50, 20}, {50, 90, 30, 10}},
        {R"(align="start")", {0, 0, 50, 20}, {50, 0, 30, 10}},
        {R"(align="stretch")", {0, 0, 50, 100}, {50, 0, 30, 100}},
        {R"(align="start" pack="end")", {120, 0, 50, 20}, {170, 0, 30, 10}},
        {R"(align="start" pack="center")", {60, 0, 50, 20}, {110, 0, 30, 10}},
        {R"(align="sideways" pack="nowhere")", {0, 0, 50, 100}, {50, 0, 30, 100}}, // unknown texts: defaults
    };
    for (const Case& c : cases) {
        CXmlDocs docs;
        auto window = LoadWindow(docs, std::string(R"(<window><hbox width="200" height="100" )") + c.keys + R"(>
              <test_widget id="a" width="50" height="20"/><test_widget id="b" width="30" height="10"/>
            </hbox></window>)");
        window->SetSize(200, 100);
        EXPECT_EQ(Bounds(*window, "a"), c.first) << c.keys;
        EXPECT_EQ(Bounds(*window, "b"), c.second) << c.keys;
    }

    // A box that an aligned run does not resize still lays out and places its own run.
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(<window><hbox width="200" height="100" align="center">
          <vbox width="40" height="60"><test_widget id="top" height="10"/><test_widget id="fill" flex="1"/></vbox>
        </hbox></window>)");
    window->SetSize(200, 100);
    EXPECT_EQ(Bounds(*window, "top"), Rect<float>(0, 20, 40, 10));
    EXPECT_EQ(Bounds(*window, "fill"), Rect<float>(0, 30, 40, 50));
}

TEST(Layout, NoRoomLeavesFlexibleChildrenAtZeroNeverBelow)
{
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><hbox flex="1"><insets left="40" right="40"/>
          <test_widget id="fixed" width="70"/><test_widget id="flex" flex="1"/>
        </hbox></window>)");
    for (float width : {100.0f, 50.0f, 0.0f}) {
        window->SetSize(width, 30);
        const Rect<float> flex = Bounds(*window, "flex");
        EXPECT_EQ(flex.Width, 0) << width;
        EXPECT_GE(flex.Height, 0) << width;
        EXPECT_EQ(Bounds(*window, "fixed").Width, 70) << width;
    }
}

TEST(Layout, AbsoluteChildrenKeepTheirPlaceAndDoNotCount)
{
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><hbox width="200" height="50" align="start">
          <test_widget id="free" abs_pos="true" x="7" y="9" width="500" height="5"/>
          <test_widget id="a" width="30" height="10"/>
          <test_widget id="flex" flex="1" height="10"/>
        </hbox></window>)");
    window->SetSize(200, 50);
    EXPECT_EQ(Bounds(*window, "free"), Rect<float>(7, 9, 500, 5));
    EXPECT_EQ(Bounds(*window, "a"), Rect<float>(0, 0, 30, 10));
    EXPECT_EQ(Bounds(*window, "flex"), Rect<float>(30, 0, 170, 10));

    // Children given their place by "x" and "y" alone keep it and their own size, in a window's own run or in a
    // box; "abs_pos" false still puts one in the run.
    auto placed = LoadWindow(docs, R"(
        <window>
          <test_widget id="ring" x="472" y="168" width="80" height="80"/>
          <test_widget id="bar" y="440" width="400" height="40"/>
          <vbox width="100" height="300"><test_widget id="inner" x="5" y="6" width="10" height="10"/></vbox>
          <test_widget id="laid" abs_pos="false" x="900" width="20" height="20"/>
        </window>)");
    placed->SetSize(1024, 576);
    EXPECT_EQ(Bounds(*placed, "ring"), Rect<float>(472, 168, 80, 80));
    EXPECT_EQ(Bounds(*placed, "bar"), Rect<float>(0, 440, 400, 40));
    EXPECT_EQ(Bounds(*placed, "inner"), Rect<float>(5, 6, 10, 10));
    EXPECT_NE(Bounds(*placed, "laid").X, 900);
}

TEST(Layout, MinimumSizesOnlyGrowAndAClampingWidgetReportsItsOwnSize)
{
    Box box(nullptr);
    box.SetMinSize(30, 40);
    EXPECT_EQ(box.GetSize(), Vector<float>(30, 40));
    box.SetMinSize(10, 50);
    EXPECT_EQ(box.GetMinSize(), Vector<float>(30, 50));
    box.SetBoxSize(5, 5);
    EXPECT_EQ(box.GetSize(), Vector<float>(30, 50)) << "never below the minimum";

    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><hbox width="300" height="20">
          <clamp_widget id="clamped" flex="1"/><test_widget id="after" width="10"/>
        </hbox></window>)");
    window->SetSize(300, 20);
    EXPECT_EQ(Bounds(*window, "clamped").Width, 50);
    EXPECT_EQ(Bounds(*window, "after").X, 50) << "the next child follows the size the widget took";
}

TEST(Layout, ALabelWithoutAFontKeepsItsSizeAndLaysOutWhatItHolds)
{
    // The label's load ends by fitting its text: with no font there is nothing to measure, yet the widgets declared
    // inside it are laid out then, before any resize of the window.
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window>
          <label_widget id="plain" text="Hello" width="70" height="12"/>
          <label_widget id="holder" text="Hi" width="120" height="40">
            <test_widget id="fixed" width="20"/><test_widget id="rest" flex="1"/>
          </label_widget>
        </window>)");
    EXPECT_EQ(Bounds(*window, "plain").Width, 70);
    EXPECT_EQ(Bounds(*window, "plain").Height, 12);
    EXPECT_EQ(Bounds(*window, "holder").Width, 120);
    EXPECT_EQ(Bounds(*window, "fixed"), Rect<float>(0, 0, 20, 40));
    EXPECT_EQ(Bounds(*window, "rest"), Rect<float>(20, 0, 100, 40));
}

TEST(Layout, FitToContentAndPreferredSizes)
{
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><vbox><insets left="3" right="5" top="2" bottom="4"/>
          <preferred_widget id="p1"/>
          <hbox><preferred_widget id="p2"/><test_widget id="gap" width="15" height="3"/></hbox>
          <test_widget id="flex" flex="2" height="6"/>
          <test_widget id="float" abs_pos="true" width="999" height="999"/>
        </vbox></window>)");
    const auto root = window->GetLayoutBox();
    ASSERT_TRUE(root);
    const auto vbox = root->GetBoxes().front();
    // Content: widest row 40 + 15, heights 20 + 20 + the flexible child's 6 (it alone holds 2 of 2 shares).
    EXPECT_EQ(vbox->CalcPreferredSize(), Vector<float>(3 + 55 + 5, 2 + 46 + 4));
    EXPECT_EQ(vbox->GetSize(), Vector<float>(0, 0)) << "computing a preferred size changes nothing";

    window->UpdateLayout();
    EXPECT_EQ(vbox->GetSize(), Vector<float>(63, 52));
    EXPECT_EQ(window->GetSize(), Vector<float>(63, 52));
    EXPECT_EQ(Bounds(*window, "p1"), Rect<float>(3, 2, 55, 20));
    EXPECT_EQ(Bounds(*window, "p2"), Rect<float>(3, 22, 40, 20));
    EXPECT_EQ(Bounds(*window, "gap"), Rect<float>(43, 22, 15, 20));
    EXPECT_EQ(Bounds(*window, "flex"), Rect<float>(3, 42, 55, 6));

    // A spacer contributes nothing to a preferred size, yet keeps its size in the real layout.
    Box spacer(nullptr);
    spacer.SetHorizontal(false);
    spacer.SetMinSize(10, 0);
    EXPECT_EQ(spacer.CalcPreferredSize(), Vector<float>(0, 0));
    EXPECT_EQ(spacer.GetSize(), Vector<float>(10, 0));
}

TEST(Layout, ADeadChildLeavesTheBoxTreeAtTheNextUpdate)
{
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><hbox width="100" height="10">
          <test_widget id="a" width="30"/><test_widget id="b" width="20"/><test_widget id="c" flex="1"/>
        </hbox></window>)");
    window->SetSize(100, 10);
    EXPECT_EQ(Bounds(*window, "c"), Rect<float>(50, 0, 50, 10));
    const auto b = window->GetWidget("b");
    window->RemoveWidget(b);
    window->Update();
    EXPECT_FALSE(window->GetWidget("b"));
    window->UpdateLayoutOffsets();
    window->SetSize(100, 10);
    EXPECT_EQ(Bounds(*window, "c"), Rect<float>(30, 0, 70, 10));

    window->RemoveAllWidgets();
    EXPECT_FALSE(window->GetLayoutBox());
    window->SetSize(50, 50); // no layout any more, nothing to place
}

TEST(Layout, AWidgetReloadedInPlaceLaysOutByItsNewKeys)
{
    // The window's run keeps the reloaded widget's place: its new flex and size count at the next sizing.
    const struct {
        const char* reload;
        Rect<float> a, b;
    } cases[] = {
        {R"(<w flex="1"/>)", {0, 0, 50, 10}, {50, 0, 50, 10}},
        {R"(<w width="60"/>)", {0, 0, 60, 10}, {60, 0, 40, 10}},
        {R"(<w flex="3"><vbox><test_widget id="inner" height="4"/></vbox></w>)", {0, 0, 75, 10}, {75, 0, 25, 10}},
    };
    for (const auto& c : cases) {
        CXmlDocs docs;
        auto window = LoadWindow(docs, R"(
            <window><hbox flex="1"><test_widget id="a" width="30"/><test_widget id="b" flex="1"/></hbox></window>)");
        window->SetSize(100, 10);
        const auto a = window->GetWidget("a");
        a->Load(docs.Load(c.reload), core::CSettingsGroup::Empty());
        window->SetSize(100, 10);
        EXPECT_EQ(Bounds(*a), c.a) << c.reload;
        EXPECT_EQ(Bounds(*window, "b"), c.b) << c.reload;
    }
}

TEST(Layout, AWidgetThatGoesAfterItsChildrenLeavesItsParentsRun)
{
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><hbox flex="1">
          <test_widget id="a" width="20"/>
          <test_widget id="gone" width="30"><vbox><test_widget id="inner" height="5"/></vbox></test_widget>
          <test_widget id="b" flex="1"/>
        </hbox></window>)");
    window->SetSize(100, 10);
    ASSERT_EQ(Bounds(*window, "b"), Rect<float>(50, 0, 50, 10));
    {
        const auto gone = window->GetWidget("gone");
        gone->RemoveAllWidgets();
        window->RemoveWidget(gone.get());
    }
    window->Update(); // the window held the last reference
    ASSERT_FALSE(window->GetWidget("gone"));
    window->SetSize(100, 10);
    EXPECT_EQ(Bounds(*window, "a"), Rect<float>(0, 0, 20, 10));
    EXPECT_EQ(Bounds(*window, "b"), Rect<float>(20, 0, 80, 10)) << "the run closes over the widget that went";
}

TEST(Layout, UnknownElementsAreSkippedAndWidgetLikeOnesLogged)
{
    CLogCapture log;
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><hbox>
          <test_widget id="first"/><fancy_widget id="x"/><Test_Widget id="y"/><note text="not a widget"/>
          <test_widget id="second"/>
        </hbox></window>)");
    ASSERT_EQ(window->GetWidgets().size(), 2u);
    EXPECT_EQ(window->GetWidgets().back()->GetId(), gui::CBaseWidget::Id("first")) << "document order, front last";
    EXPECT_EQ(window->GetWidgets().front()->GetId(), gui::CBaseWidget::Id("second"));
    EXPECT_EQ(log.Count("no widget type \"fancy_widget\""), 1);
    EXPECT_EQ(log.Count("Test_Widget"), 1) << "names are case-sensitive";
    EXPECT_EQ(log.Count("note"), 0);
}

TEST(Layout, OutOfRangeLengthsAndPositionsArePinned)
{
    CLogCapture log;
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><hbox>
          <test_widget id="huge" width="1e30" height="-5" x="-1e20" y="nan"/>
        </hbox></window>)");
    const Rect<float> huge = Bounds(*window, "huge");
    EXPECT_EQ(huge.Width, 1e6f);
    EXPECT_EQ(huge.Height, 0);
    EXPECT_EQ(huge.X, -1e6f) << "not placed yet: the position as read";
    EXPECT_GE(log.Count("is not within"), 3) << log.Text();
}

TEST(Layout, BoxesOfWidgetsThatAreGoneAreNeverReachedAgain)
{
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><hbox width="100" height="40" flex="1">
          <test_widget id="panel" flex="1"><vbox><test_widget id="inner" height="10"/></vbox></test_widget>
        </hbox></window>)");
    auto panel = window->GetWidget("panel");
    ASSERT_TRUE(panel && panel->GetWidget("inner"));
    // The panel's children go, and with them the only references to them; the window's tree still holds the
    // panel's old root box, which must not lead to the freed widgets.
    panel->RemoveAllWidgets();
    window->SetSize(120, 50);
    window->UpdateLayout();
    EXPECT_EQ(Bounds(*window, "panel").Width, 120) << "the panel itself is still placed by the window";

    EXPECT_FALSE(panel->GetLayoutBox());

    // A box lives in its widget. A child that outlives the widget whose tree ran its box is in no tree after,
    // and lays out, reloads and goes without reaching the boxes that went.
    boost::intrusive_ptr<gui::CWidget> survivor;
    {
        boost::intrusive_ptr<gui::CWidget> temporary(new gui::CWidget("t", 0, 0));
        temporary->Load(docs.Load(R"(<w width="5" height="5"><vbox><test_widget id="s" height="2"/></vbox></w>)"),
                        core::CSettingsGroup::Empty());
        survivor = temporary->GetWidget("s");
        ASSERT_TRUE(survivor && survivor->GetLayoutBox());
        EXPECT_EQ(survivor->GetLayoutBox()->GetParentBox(), temporary->GetLayoutBox()->GetBoxes().front());
    }
    EXPECT_EQ(survivor->GetLayoutBox()->GetParentBox(), nullptr);
    survivor->SetSize(30, 30);
    survivor->Load(docs.Load(R"(<w><hbox><test_widget id="inner" width="4"/></hbox></w>)"),
                   core::CSettingsGroup::Empty());
    survivor->UpdateLayout();
    EXPECT_EQ(Bounds(*survivor, "inner").Width, 4);
    survivor.reset();
}

namespace {

// Clears its parent's children from inside its own resize, once armed: the pass that sizes it is still running.
class CClearingWidget : public gui::CWidget {
public:
    CClearingWidget() : CWidget("", 0, 0) {}
    void SetSize(float width, float height) override
    {
        CWidget::SetSize(width, height);
        if (s_armed && GetParentWidget()) {
            s_armed = false;
            GetParentWidget()->RemoveAllWidgets();
        }
    }
    static inline bool s_armed = false;
};

} // namespace

TEST(Layout, APassOutlivesTheChildrenItsCallbacksTakeAway)
{
    gui::CWidgetFactory::Instance().Register("clearing_widget",
                                             [] { return static_cast<gui::CWidget*>(new CClearingWidget); });
    CXmlDocs docs;
    auto window = LoadWindow(docs, R"(
        <window><hbox width="100" height="10">
          <clearing_widget id="c" flex="1"/><test_widget id="a" width="20"/>
          <vbox><test_widget id="b" height="5"/></vbox>
        </hbox></window>)");
    const auto clearing = window->GetWidget("c"); // the only other reference: "b" goes with the list
    const auto kept = window->GetWidget("a");
    const Vector<float> keptAt = kept->GetOffset();
    CClearingWidget::s_armed = true;
    // Sizing the hbox resizes "c" first, which drops the window's boxes and widgets while the hbox and the
    // window's root box are still being laid out and placed.
    window->SetSize(200, 20);
    EXPECT_FALSE(CClearingWidget::s_armed);
    EXPECT_TRUE(window->GetWidgets().empty());
    EXPECT_FALSE(window->GetLayoutBox());
    EXPECT_EQ(clearing->GetSize(), Vector<float>(80, 20)) << "sized before it cleared the window";
    EXPECT_EQ(kept->GetOffset(), keptAt) << "a widget taken out of the run is not placed by it";
    window->SetSize(50, 50);
}

TEST(Layout, ATemplateThatHoldsItsOwnWidgetStopsWithOneLogLine)
{
    // The table's look is its template, and its scroll bar loads from that look: a table inside the
    // template makes every table load another. Two of them make the cycle branch.
    for (const char* inside : {R"(<table_widget table_template="t"/>)",
                               R"(<table_widget table_template="t"/><table_widget table_template="t"/>)"}) {
        CLogCapture log;
        CXmlDocs docs;
        const std::string templates = std::string(R"(<GUITemplates><table_template id="t" scroll_template="s">)") +
                                      inside + R"(</table_template><scroll_template id="s"/></GUITemplates>)";
        auto window =
            LoadWindow(docs, R"(<window><vbox><table_widget table_template="t"/></vbox></window>)", templates);
        EXPECT_EQ(window->GetWidgets().size(), 1u) << inside;
        EXPECT_EQ(log.Count("a template that contains itself?"), 1) << inside;

        // The budget belongs to one load: the next screen loads in full.
        auto next = LoadWindow(docs, R"(<window><vbox><test_widget id="a"/><test_widget id="b"/></vbox></window>)");
        EXPECT_EQ(next->GetWidgets().size(), 2u);
    }
}
