// The check box, radio group, slider, list, combo box and tab widgets loaded from XML with their templates:
// what they tell their parent and in which order, the sounds they play, and where they put their parts.

#include "FormsFixture.h"

#include "core/time/TimeManager.h"

#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/CheckboxWidget.h"
#include "gui/widgets/ClipWidget.h"
#include "gui/widgets/ComboBoxWidget.h"
#include "gui/widgets/FlashWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "gui/widgets/ListWidget.h"
#include "gui/widgets/RadioButtonGroupWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "gui/widgets/SliderWidget.h"
#include "gui/widgets/TabWidget.h"
#include "tests/support/core/HandClock.h"

using namespace kx;
using namespace kx::test;
using gui::CBaseWidget;
using Strings = std::vector<std::string>;
using misc::Vector;

namespace {

constexpr auto Left = CBaseWidget::LeftButton;

} // namespace

using CheckboxTest = FormsFixture;

// The press goes in twice, as the gui delivers it: the last argument is true in the broadcast pass
// and false in the delivery to the widget under the pointer. The box acts on the second kind only;
// if it acted on both, one click would toggle it twice and leave it as it was.
TEST_F(CheckboxTest, ClicksToggleNotifyAndPlayTheirSoundsAndThePointerIsTrackedOnce)
{
    // "ABAB" is 40 pixels wide: text left, box 20 x 20 after an indent of 5.
    auto box = Make<gui::CCheckboxWidget>(R"(<checkbox_widget checkbox_template="box" text="ABAB" checked="true"/>)");
    // The box starts after the text and the indent: 40 + 5 = 45. Its own 20 pixels then make the
    // widget 65 wide.
    EXPECT_EQ(box->GetBox()->GetOffset(), Vector<float>(45, 0));
    EXPECT_EQ(box->GetSize(), Vector<float>(65, 20));
    // The 10 x 10 mark is centred on the 20 x 20 box: (20 - 10) / 2 = 5 is added to the box's
    // offset in both directions.
    EXPECT_EQ(box->GetCheckMark()->GetOffset(), Vector<float>(50, 5));
    ASSERT_TRUE(box->IsChecked());

    EXPECT_FALSE(box->OnMouseDown({50, 10}, Left, 0, true)) << "the broadcast pass does nothing";
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(box->OnMouseDown({50, 10}, Left, 0, false));
    EXPECT_FALSE(box->IsChecked());
    // Make clears what the load sent and played, so a single action here belongs to the press
    // alone. The general sound comes before the one for the new state.
    EXPECT_EQ(parent->Names(), Strings{"check_changed"});
    EXPECT_EQ(sounds, (Strings{"check", "check_false"}));

    sounds.clear();
    // The unspecified state counts as not checked, and it swaps both normal pictures for the gray
    // pair. The next press swaps them back.
    box->SetUnspecifiedState();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(box->GetBox()->HasAnyFlag(CBaseWidget::FlagHidden));
    EXPECT_TRUE(box->GetCheckMark()->HasAnyFlag(CBaseWidget::FlagHidden));
    EXPECT_FALSE(box->GetGrayBox()->HasAnyFlag(CBaseWidget::FlagHidden));
    EXPECT_FALSE(box->GetGrayCheckMark()->HasAnyFlag(CBaseWidget::FlagHidden));
    box->OnMouseDown({50, 10}, Left, 0, false);
    EXPECT_TRUE(box->IsChecked()) << "an unspecified box becomes checked";
    EXPECT_EQ(sounds, (Strings{"check", "check_true"}));
    EXPECT_FALSE(box->GetBox()->HasAnyFlag(CBaseWidget::FlagHidden));
    EXPECT_TRUE(box->GetGrayBox()->HasAnyFlag(CBaseWidget::FlagHidden));

    // The press above has sent "check_changed", so the list is emptied before the moves are
    // counted. Four moves give two actions: entering and leaving are reported once each, and a
    // further move on the same side adds nothing. The widget is 65 wide, so x = 64 is its last
    // column and 65 is outside.
    parent->actions.clear();
    EXPECT_TRUE(box->OnMouseMove({10, 10}, 0, false));
    EXPECT_TRUE(box->OnMouseMove({11, 10}, 0, true));
    EXPECT_FALSE(box->OnMouseMove({65, 10}, 0, true)) << "the right edge lies outside";
    EXPECT_FALSE(box->OnMouseMove({70, 10}, 0, true));
    EXPECT_EQ(parent->Names(), (Strings{"overed", "lost_over"}));
}

TEST_F(CheckboxTest, TheMarkFadesInAndOutOverTheCheckTime)
{
    const auto& looks = docs.Load(R"(<GUITemplates>
        <checkbox_template id="slow" box_image="box" check_image="check" check_time="2000"/></GUITemplates>)");
    // A new time manager's first step may be any length: it is taken while the new box's timer is paused.
    kx::test::CHandClock clock;
    // Made by hand and not with Make, because Make loads with the fixture's templates and these
    // hold no "slow" box.
    boost::intrusive_ptr<gui::CCheckboxWidget> box(new gui::CCheckboxWidget);
    core::CTimeManager::Instance().Update();
    box->Load(docs.Load(R"(<checkbox_widget checkbox_template="slow"/>)"), looks);
    // One frame in the order the fade needs: the clock moves, the time manager takes the step,
    // then the box works out the alpha of its mark from it. Updating the box first would show the
    // alpha of the frame before.
    const auto frame = [&](int ms) {
        clock.Advance(ms);
        core::CTimeManager::Instance().Update();
        box->Update();
        return box->GetCheckMark()->GetColor().a;
    };
    EXPECT_EQ(frame(0), 0);
    box->Check(true, false);
    // An even fade would give 255 * 100 / 2000, about 12. The checks only ask for a value strictly
    // between the ends, so they hold for other curves and roundings too.
    const int rising = frame(100);
    EXPECT_GT(rising, 0);
    EXPECT_LT(rising, 255) << "two seconds to full";
    // Unchecking in mid-fade has to start from the alpha reached. Had it started from full, 20 ms
    // of an even fade would leave about 252, far above the rising value, and the comparison below
    // would fail.
    box->Check(false, false);
    const int falling = frame(20);
    EXPECT_LT(falling, rising) << "it falls from where it was";
    box->SetUnspecifiedState();
    box->Check(true, false);
    // No time passes in this frame, so 255 can't come from a fade.
    EXPECT_EQ(frame(0), 255) << "leaving the unspecified state shows the mark at full alpha at once";
}

// The boxes go down a column before the next one starts: five boxes in two columns need 3 rows, so
// the first column takes boxes 0 to 2 and the second takes 3 and 4.
TEST_F(CheckboxTest, RadioGroupFillsColumnsAndChecksOnlyAnUncheckedBox)
{
    auto group = Make<gui::CRadioButtonGroupWidget>(R"(<radio_group_widget checkbox_template="right_box"
        columns_count="2"><buttons><b caption="A"/><b caption="ABAB"/><b caption="AB"/><b caption="A"/>
        <b caption="B"/></buttons></radio_group_widget>)");
    const auto& boxes = group->GetBoxes();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(group->GetChecked(), -1);
    // Rows = 3; the widest box of the first column is 20 + 40 wide.
    const Vector<float> expected[5] = {{0, 0}, {0, 20}, {0, 40}, {70, 0}, {70, 20}};
    // The first column is 60 wide and the second starts at 70, which leaves 10 pixels between
    // them. Rows are one box height, 20, apart.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(boxes[i]->GetOffset(), expected[i]) << i;
    // Width is 70 for the start of the second column plus 20 + 10 for a box with a one-letter
    // caption; height is 3 rows of 20.
    EXPECT_EQ(group->GetSize(), Vector<float>(100, 60));

    // The point lies 5 pixels inside box 4, which stands at (70, 20). A radio box can't be
    // unchecked by pressing it again, so the same press later returns false and sends nothing.
    EXPECT_TRUE(group->OnMouseDown({75, 25}, Left, 0, false));
    EXPECT_EQ(group->GetChecked(), 4);
    EXPECT_EQ(parent->Names(), Strings{"change_checked"}) << "the boxes' own actions stop at the group";
    EXPECT_FALSE(group->OnMouseDown({75, 25}, Left, 0, false)) << "the checked box again";
    EXPECT_EQ(parent->actions.size(), 1u);
    EXPECT_FALSE(group->OnMouseDown({65, 25}, Left, 0, false)) << "between the columns";

    group->Check(1);
    EXPECT_EQ(group->GetChecked(), 1);
    parent->actions.clear();
    // Valid indices are 0 to 4. One past the end clears the choice instead of keeping box 1, and
    // the parent hears nothing of it.
    group->Check(5);
    EXPECT_EQ(group->GetChecked(), -1);
    EXPECT_TRUE(parent->actions.empty());
    // Neither the template nor the element gives a check time, so this is the value the box has
    // without one.
    EXPECT_EQ(boxes[0]->GetCheckTime(), 5);
}

using SliderTest = FormsFixture;

// The thumb's left edge travels 200 - 10 - 10 - 20 = 160 pixels: the track less both insets and
// the thumb's width. A pointer at x puts the thumb's centre there, so the value is (x - 20) / 160,
// held within 0..1. For example, 60 gives 0.25, 120 gives 0.625 and 150 gives 0.8125.
TEST_F(SliderTest, PressesJumpDragsFollowAndTheReleaseOutsideEndsTheDrag)
{
    auto slider = Make<gui::CSliderWidget>(R"(<slider_widget slider_template="slider" value="0.25"/>)");
    // The height is that of the thumb, 16, as the track is only 10 high.
    ASSERT_EQ(slider->GetSize(), Vector<float>(200, 16));
    EXPECT_EQ(slider->GetValue(), 0.25f);
    EXPECT_EQ(slider->GetThumb()->GetOffset().X, 10 + 160 * 0.25f);

    struct Case {
        int x;
        float value;
    };
    // A press on the track jumps the thumb under the pointer, which then holds it as a press on the thumb does.
    for (const Case& c : {Case{100, 0.5f}, Case{5, 0.0f}, Case{195, 1.0f}}) {
        parent->actions.clear(), sounds.clear();
        // x = 100 gives 80 / 160 = 0.5. The other two lie beyond the travel, -15 / 160 and 175 /
        // 160, and end at 0 and 1. Each press misses the thumb where the case before left it, so
        // each one is a jump.
        EXPECT_TRUE(slider->OnMouseDown({c.x, 8}, Left, 0, false));
        EXPECT_EQ(slider->GetValue(), c.value) << c.x;
        EXPECT_TRUE(slider->IsDragging()) << c.x;
        EXPECT_TRUE(slider->OnMouseUp({c.x, 8}, Left, 0, true));
        EXPECT_FALSE(slider->IsDragging()) << c.x;
        EXPECT_EQ(parent->Names(), (Strings{"value_changed", "value_changed"})) << c.x;
        EXPECT_EQ(sounds.size(), 2u) << "the jump and the release, at " << c.x;
    }
    EXPECT_EQ(slider->GetThumb()->GetOffset().X, 170);

    parent->actions.clear();
    EXPECT_TRUE(slider->OnMouseDown({60, 8}, Left, 0, false)) << "on the track, left of the thumb";
    EXPECT_EQ(slider->GetValue(), 0.25f);
    EXPECT_TRUE(parent->OnMouseMove({120, 8}, 0, true));
    EXPECT_EQ(slider->GetValue(), 0.625f) << "the drag from the track follows the pointer";
    EXPECT_TRUE(slider->OnMouseUp({120, 8}, Left, 0, true));
    EXPECT_FALSE(slider->IsDragging());
    // One action each for the jump, the move and the release, although the release is at the same
    // x as the move and leaves the value alone.
    EXPECT_EQ(parent->Names(), (Strings{"value_changed", "value_changed", "value_changed"}));
    // Puts the thumb back at 170..190, so that the press at 175 below lands on it.
    slider->SetValue(1.0f, false);

    parent->actions.clear(), sounds.clear();
    EXPECT_TRUE(slider->OnMouseDown({175, 8}, Left, 0, false)) << "on the thumb: a drag starts, no jump";
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_TRUE(parent->actions.empty());
    // Each move reaches the slider twice when the pointer is over it (the pointer's delivery, then the broadcast)
    // and once when it is not: the drag follows it once either way.
    for (const Case& c : {Case{120, 0.625f}, Case{100, 0.5f}}) {
        parent->actions.clear();
        EXPECT_TRUE(parent->OnMouseMove({c.x, 8}, 0, false));
        EXPECT_TRUE(parent->OnMouseMove({c.x, 8}, 0, true));
        // The thumb was gripped 5 pixels from its left edge, but the grip is not kept: the centre
        // goes to the pointer. With the grip kept, x = 120 would give 105 / 160, about 0.656, and
        // not 0.625.
        EXPECT_EQ(slider->GetValue(), c.value);
        EXPECT_EQ(parent->Names(), Strings{"value_changed"}) << "over the slider at " << c.x;
    }
    parent->actions.clear();
    // y = 40 is below the 16 pixel high slider, so the pointer's delivery finds nothing there.
    // Only the broadcast pass lets a drag go on once the pointer has left the slider.
    EXPECT_FALSE(parent->OnMouseMove({150, 40}, 0, false));
    EXPECT_TRUE(parent->OnMouseMove({150, 40}, 0, true));
    EXPECT_EQ(slider->GetValue(), 0.8125f);
    EXPECT_EQ(parent->Names(), Strings{"value_changed"}) << "off the slider";
    parent->actions.clear();
    EXPECT_TRUE(slider->OnMouseMove({100, 40}, 0, true));
    EXPECT_EQ(slider->GetValue(), 0.5f);
    // The release also sets the value from its own position before the drag ends: x = -50 is left
    // of the travel and gives 0. It therefore adds an action of its own after that of the last
    // move.
    EXPECT_TRUE(slider->OnMouseUp({-50, 40}, Left, 0, true));
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slider->GetValue(), 0.0f);
    EXPECT_EQ(parent->Names(), (Strings{"value_changed", "value_changed"}));
    // Two sounds for the press, four moves and the release together: a move during a drag doesn't
    // play one each time.
    EXPECT_EQ(sounds, (Strings{"slide", "slide"}));
    EXPECT_FALSE(slider->OnMouseUp({50, 8}, Left, 0, false)) << "no drag, nothing to end";

    slider->SetValue(1.7f, false);
    EXPECT_EQ(slider->GetValue(), 1.0f);
    slider->SetValue(-0.2f, false);
    EXPECT_EQ(slider->GetValue(), 0.0f);
}

using ListTest = FormsFixture;

TEST_F(ListTest, LoadedLinesSelectByClickAndFollowRemovals)
{
    auto list = Make<gui::CListWidget>(R"(<list_widget list_template="list" list_height="5"><strings>
        <string text="A"/><string text="B"/><string text="AB"/><string text="BA"/></strings></list_widget>)");
    ASSERT_EQ(list->EnumLines(), 4u);
    EXPECT_EQ(list->GetSelectedLine(), 0) << "\"selected\" absent selects line 0";
    EXPECT_EQ(list->GetSize(), Vector<float>(100, 100));
    EXPECT_EQ(list->FindLine(u"AB"), 2u);
    EXPECT_EQ(list->FindLine(u"C"), gui::CListWidget::NotFound);

    EXPECT_TRUE(list->OnMouseDown({50, 45}, Left, 0, false));
    EXPECT_EQ(list->GetSelectedLine(), 2);
    EXPECT_EQ(sounds, Strings{"list_select"});
    EXPECT_EQ(parent->Names(), Strings{"line_selected"});
    EXPECT_EQ(list->GetLineLabel(2)->GetColor(), graphics::Color(255, 0, 0, 0));

    EXPECT_TRUE(list->OnMouseDown({50, 95}, Left, 0, false)) << "below the last line: handled, nothing selected";
    EXPECT_EQ(list->GetSelectedLine(), 2);
    EXPECT_EQ(sounds.size(), 1u);

    list->OnMouseMove({50, 5}, 0, false);
    EXPECT_EQ(list->GetOverLine(), 0);
    EXPECT_EQ(list->GetLineLabel(0)->GetColor(), graphics::Color(255, 255, 0, 0));
    list->OnMouseMove({50, 300}, 0, true);
    EXPECT_EQ(list->GetOverLine(), -1);
    EXPECT_EQ(list->GetLineLabel(0)->GetColor(), graphics::Color(255, 255, 255, 255));

    parent->actions.clear();
    list->RemoveLine(0);
    EXPECT_EQ(list->GetSelectedLine(), 1) << "a line above moves the selection up";
    list->RemoveLine(1);
    EXPECT_EQ(list->GetSelectedLine(), -1) << "the selected line itself deselects";
    EXPECT_EQ(parent->Names(), (Strings{"line_selected", "line_selected"}));
    // An index past the end is ignored on removal and reads as an empty text.
    list->RemoveLine(7);
    EXPECT_EQ(list->EnumLines(), 2u);
    EXPECT_EQ(list->GetLine(9), u"");

    auto far = Make<gui::CListWidget>(R"(<list_widget list_template="list" selected="9"><strings>
        <string text="A"/></strings></list_widget>)");
    // A start selection beyond the last line means no selection; it is not moved to the nearest
    // line.
    EXPECT_EQ(far->GetSelectedLine(), -1);
}

TEST_F(ListTest, TheScrollBarShowsWhenTheLinesDoNotFitAndScrollsThem)
{
    // The fixture's templates have no list called "scrolled", so this first load serves only to
    // make the list and hand it to the parent.
    auto list = Make<gui::CListWidget>(R"(<list_widget list_template="scrolled"/>)");
    // Re-load with a template that names a scroll bar.
    const auto& looks = docs.Load(R"(<GUITemplates><scroll_template id="bar"/>
        <list_template id="scrolled" font="labelfont" background="list_back" scroll_template="bar"/></GUITemplates>)");
    list->Load(docs.Load(R"(<list_widget list_template="scrolled"/>)"), looks);
    gui::CScrollWidget* bar = list->GetScroll();
    ASSERT_TRUE(bar);
    for (const char16_t* text : {u"A", u"B", u"A", u"B"})
        list->AddLine(text);
    EXPECT_TRUE(bar->HasAnyFlag(CBaseWidget::FlagHidden)) << "four lines of 20 fit into 100";
    list->AddLine(u"AB");
    EXPECT_FALSE(bar->HasAnyFlag(CBaseWidget::FlagHidden)) << "five exactly do not";
    // The bar counts in lines, not pixels: its maximum is the number of lines and its page is the
    // 100 / 20 = 5 lines that show at once.
    EXPECT_EQ(bar->GetMaxValue(), 5);
    EXPECT_EQ(bar->GetPageSize(), 5);
    for (int i = 0; i < 5; ++i)
        list->AddLine(u"B");
    bar->SetValue(2.5f);
    EXPECT_EQ(list->GetScrollOffset(), 50);
    EXPECT_EQ(list->GetLineLabel(3)->GetOffset().Y, 10);
}

using ComboBoxTest = FormsFixture;

TEST_F(ComboBoxTest, TheCaptionOpensTheListALineClosesItAndAPressOutsideClosesIt)
{
    auto combo = Make<gui::CComboBoxWidget>(R"(<combobox_widget combobox_template="combo"><strings>
        <string text="A"/><string text="AB"/><string text="B"/></strings></combobox_widget>)");
    EXPECT_EQ(combo->GetCaptionText(), u"A") << "line 0 is shown with the list closed";
    EXPECT_FALSE(combo->IsListOpen());
    // The element gives no list height, so the list takes 5 lines. Open, the combo box is 20 for
    // the caption row plus 5 * 20 for the list, 120 in all.
    EXPECT_EQ(combo->GetList()->GetListHeight(), 5);
    EXPECT_EQ(combo->GetSize().Y, 20) << "closed: the button's height";

    EXPECT_TRUE(combo->OnMouseDown({10, 10}, Left, 0, false));
    EXPECT_TRUE(combo->IsListOpen());
    EXPECT_EQ(combo->GetSize().Y, 120);
    EXPECT_EQ(sounds, Strings{"combo_open"});
    EXPECT_EQ(parent->Names(), Strings{"list_showed"});

    parent->actions.clear(), sounds.clear();
    // The second line of the list, 20 pixels below the caption row.
    combo->OnMouseDown({10, 45}, Left, 0, false);
    // The same press arrives again in the broadcast pass, after the first has chosen line (45 -
    // 20) / 20 = 1. It must neither open the list again nor select twice, which the two actions
    // below prove.
    combo->OnMouseDown({10, 45}, Left, 0, true);
    EXPECT_FALSE(combo->IsListOpen());
    EXPECT_EQ(combo->GetCaptionText(), u"AB");
    EXPECT_EQ(combo->GetSelectedLine(), 1);
    ASSERT_EQ(parent->actions.size(), 2u);
    // The list's own action reaches the parent first, then the combo box sends one under the same
    // name. A parent has to look at the sender to tell them apart. The sounds come in the same
    // order.
    EXPECT_EQ(parent->actions[0].name, "line_selected");
    EXPECT_EQ(parent->actions[0].sender, combo->GetList());
    EXPECT_EQ(parent->actions[1].name, "line_selected");
    EXPECT_EQ(parent->actions[1].sender, combo.get());
    EXPECT_EQ(sounds, (Strings{"list_select", "combo_select"}));

    combo->ShowList(true);
    parent->actions.clear(), sounds.clear();
    combo->OnMouseDown({10, 10}, Left, 0, false);
    EXPECT_FALSE(combo->IsListOpen()) << "the caption closes an open list";
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(parent->actions.empty());
    combo->ShowList(true);
    // The press closes the list but is not used up: false leaves it to whatever lies under the
    // pointer.
    EXPECT_FALSE(combo->OnMouseDown({500, 500}, Left, 0, true));
    EXPECT_FALSE(combo->IsListOpen()) << "a press elsewhere, seen in the broadcast pass";

    parent->actions.clear();
    combo->ClearLines();
    EXPECT_EQ(combo->GetCaptionText(), u"");
    EXPECT_EQ(parent->Names(), Strings{"line_selected"});
    // Index 1 outlives the lines it pointed to, so a selected index alone doesn't prove that a
    // line exists.
    EXPECT_EQ(combo->GetSelectedLine(), 1) << "the list keeps its old index";
}

// A press reaches an open combo box in both passes, and a list inside it must not pass both on to
// its scroll bar.
TEST_F(ComboBoxTest, APressOnTheOpenListsScrollTrackPagesOnce)
{
    const auto& looks = docs.Load(R"(<GUITemplates><scroll_template id="bar" back_image="box"/>
        <button_template id="drop" image="button"/><label_template id="text" font="labelfont"/>
        <list_template id="list" font="labelfont" background="list_back" scroll_template="bar"/>
        <combobox_template id="combo" button_template="drop" label_template="text" list_template="list"/>
      </GUITemplates>)");
    // Loaded by hand with templates of its own, because the fixture's "list" names no scroll bar.
    // Ten lines in a list two lines high keep the bar in view.
    boost::intrusive_ptr<gui::CComboBoxWidget> combo(new gui::CComboBoxWidget);
    combo->Load(docs.Load(R"(<combobox_widget combobox_template="combo" list_height="2"/>)"), looks);
    parent->AddWidget(combo);
    for (int i = 0; i < 10; ++i)
        combo->AddLine(u"AB");
    combo->ShowList(true);
    gui::CScrollWidget* bar = combo->GetList()->GetScroll();
    ASSERT_TRUE(bar);
    ASSERT_FALSE(bar->HasAnyFlag(CBaseWidget::FlagHidden));
    // The middle of the bar's width. In the point below, 20 is the caption row above the list, and
    // taking off the bar's width and 2 more pixels keeps the press clear of the bar's lower end.
    const float x = bar->GetOffset().X + bar->GetSize().X / 2;
    // Low on the track, below the thumb, in combo box coordinates.
    const IntVec press{int(x), int(20 + bar->GetSize().Y - bar->GetSize().X - 2)};
    combo->OnMouseDown(press, Left, 0, false);
    combo->OnMouseDown(press, Left, 0, true);
    // From 0, one page down is exactly the page size; acting on both passes would go further.
    EXPECT_EQ(bar->GetValue(), bar->GetPageSize()) << "one page, not two";
}

using TabTest = FormsFixture;

TEST_F(TabTest, TabsLineUpWithTheirSpaceAndAPressSelectsOnce)
{
    auto tabs = Make<gui::CTabWidget>(R"(<tab_widget tab_template="tabs"><tabs>
        <tab caption="AAAAAAAA" id="first"/><tab caption="AAAAAAAAAA" id="second"/><tab caption="AAAAAAAAA" id="third"/>
      </tabs></tab_widget>)");
    ASSERT_EQ(tabs->EnumPanels(), 3u);
    // The space is taken off, so neighbours overlap by 4 pixels. Captions of 8 and 10 letters are
    // 80 and 100 wide: 10 + 80 - 4 = 86, then 86 + 100 - 4 = 182.
    const float expected[3] = {10, 86, 182};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->GetTab(i)->GetOffset().X, expected[i]) << i;
    EXPECT_EQ(tabs->GetSelectedPanel(), 0);
    // The selected tab is raised to the top layer, which shows it whole where it overlaps its
    // neighbours. It goes back to its former layer when another tab is chosen.
    EXPECT_EQ(tabs->GetTab(0)->GetLayer(), gui::CWidget::LayerAlwaysOnTop);
    // A panel can be found by id or by index. An unknown id and an index past the end both give
    // null, so a caller has to check the result.
    EXPECT_EQ(tabs->GetPanelContent("second"), tabs->GetPanelContent(1));
    EXPECT_EQ(tabs->GetPanelContent("none"), nullptr);
    EXPECT_EQ(tabs->GetPanelContent(3), nullptr);

    // A tab reports "pressed" on the release over it.
    gui::CButtonWidget* third = tabs->GetTab(2);
    third->OnMouseDown({5, 5}, Left, 0, false);
    third->OnMouseUp({5, 5}, Left, 0, false);
    EXPECT_EQ(tabs->GetSelectedPanel(), 2);
    EXPECT_EQ(third->GetLayer(), gui::CWidget::LayerAlwaysOnTop);
    EXPECT_EQ(tabs->GetTab(0)->GetLayer(), 5) << "the former selection's layer from the load";
    EXPECT_TRUE(tabs->GetPanelContent(0)->HasAnyFlag(CBaseWidget::FlagHidden));
    EXPECT_FALSE(tabs->GetPanelContent(2)->HasAnyFlag(CBaseWidget::FlagHidden));
    // The button's own action passes through to the parent before the tab widget reports the new
    // panel.
    EXPECT_EQ(parent->Names(), (Strings{"pressed", "panel_selected"}));
    tabs->SelectPanel(2);
    EXPECT_EQ(parent->actions.size(), 2u) << "selecting the selected tab again sends nothing";

    auto none = Make<gui::CTabWidget>(R"(<tab_widget tab_template="tabs" selected="5"><tabs>
        <tab caption="A"/><tab caption="B"/></tabs></tab_widget>)");
    // As with the list, a start index past the end selects nothing, and then no panel is shown at
    // all.
    EXPECT_EQ(none->GetSelectedPanel(), -1);
    EXPECT_TRUE(none->GetPanelContent(0)->HasAnyFlag(CBaseWidget::FlagHidden));
    EXPECT_TRUE(none->GetPanelContent(1)->HasAnyFlag(CBaseWidget::FlagHidden));
}

using MediaWidgetTest = FormsFixture;

TEST_F(MediaWidgetTest, ClipAndFlashWidgetsTakeTheirSizeFromLayoutOrMovie)
{
    auto clip = Make<gui::CClipWidget>(R"(<clip_widget/>)");
    EXPECT_EQ(clip->GetSize(), Vector<float>(0, 0));
    auto sized = Make<gui::CClipWidget>(R"(<clip_widget width="40" height="30"/>)");
    // The layout's size has to be handed on to the clip inside, which keeps a size of its own.
    EXPECT_EQ(sized->GetClip().GetSize(), Vector<float>(40, 30)) << "the clip follows the widget's size";

    auto flash = Make<gui::CFlashWidget>(R"(<flash_widget/>)");
    EXPECT_EQ(flash->GetSize(), Vector<float>(0, 0));
    // The layout gave no size, so the widget takes the width and height passed along with the
    // movie.
    flash->LoadMovie(u"movies/none.swf", 640, 480, "intro");
    EXPECT_EQ(flash->GetSize(), Vector<float>(640, 480));
}
