// The time line: its layout, frame and time mappings, scrolling, animation bars with key points and spans
// (insert, split, merge, drag limits, group moves), the time scale and what reaches the parent.

#include "core/settings/SettingsGroup.h"
#include "gui/WidgetFactory.h"
#include "gui/editor/AnimationBarWidget.h"
#include "gui/editor/AnimationWidget.h"
#include "gui/editor/KeyPointWidget.h"
#include "gui/editor/ScaleBarWidget.h"
#include "gui/editor/ScaleDrawerWidget.h"
#include "gui/editor/ThumbWidget.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "tests/gui/EditorFixture.h"
#include "tests/gui/GuiXml.h"
#include "tests/support/core/LogCapture.h"

#include <cmath>

namespace {

using kx::gui::CBaseWidget;
using kx::gui::CTimeLineWidget;
using Bar = CTimeLineWidget::CAnimationBarWidget;
using KeyPoint = CTimeLineWidget::CKeyPointWidget;
using Span = CTimeLineWidget::CAnimationWidget;
using V = kx::misc::Vector<float>;
using IV = kx::misc::Vector<int>;

// Modifier bits, combined with | for a click with both keys held.
constexpr int Ctrl = CBaseWidget::ControlPressed, Alt = CBaseWidget::AltPressed;

// 400 x 200: labels 80 wide left of the main panel, a 30 pixel scale, bars 20 high, scroll bars 16 thick. The
// panels keep their own places ("abs_pos"): the time line places them itself.
constexpr const char* TimeLineXml = R"(
  <time_line_widget width="400" height="200" length="10" frames_per_second="20" step_line="5" scale_offset="20"
      keypoint_image="keypoint" anim_image_normal="span" anim_image_assigned="span" anim_bar_image="bar"
      thumb_image="thumb">
    <button_widget id="button_close" abs_pos="true" width="16" height="16"/>
    <image_widget id="panel_labels" abs_pos="true" width="10" height="10"/>
    <image_widget id="panel_main" abs_pos="true" x="80" width="300" height="200">
      <image_widget id="panel_scale" abs_pos="true" width="300" height="30"/>
      <image_widget id="panel_animations" abs_pos="true" width="300" height="100"/>
    </image_widget>
    <image_widget id="panel_animation_bar" abs_pos="true" width="10" height="20"/>
    <vertical_scroll scroll_template="v" width="16" height="50"/>
    <horizontal_scroll scroll_template="h" width="50" height="16"/>
  </time_line_widget>)";

// Lists the spans as "left-right " in the bar's own order, so a comparison checks order and joints
// at once. The frames come from the key points at the ends; a bar without spans gives an empty
// string.
std::string Spans(const Bar& bar)
{
    std::string s;
    for (const auto& span : bar.GetAnimations())
        s += std::to_string(span->GetLeft()->GetFrame()) + "-" + std::to_string(span->GetRight()->GetFrame()) + " ";
    return s;
}

// Keeps the bar's order too, so an expected string also proves that the key points are sorted by
// frame. A space follows each number, the last one included.
std::string Frames(const Bar& bar)
{
    std::string s;
    for (const auto& key : bar.GetKeyPoints())
        s += std::to_string(key->GetFrame()) + " ";
    return s;
}

// The parent logs the actions that reach it. With TimeLineXml a frame is 5 pixels wide and frame 0
// starts at 20, so frame f lies at 20 + 5 * f; most numbers in the tests follow from this.
struct TimeLineTest : kx::test::EditorFixture {
    kx::test::CXmlDocs docs;
    boost::intrusive_ptr<kx::test::CActionLog> parent{new kx::test::CActionLog};
    boost::intrusive_ptr<CTimeLineWidget> line;

    void SetUp() override
    {
        EditorFixture::SetUp();
        kx::test::RegisterTestWidgets();
        line = Load(TimeLineXml);
    }
    // Builds through the factory by element name, which is why the test widgets are registered
    // first. The templates "v" and "h" are the ones the scroll bars of TimeLineXml ask for.
    boost::intrusive_ptr<CTimeLineWidget> Load(const char* xml)
    {
        auto made = boost::dynamic_pointer_cast<CTimeLineWidget>(
            kx::gui::CWidgetFactory::Instance().Create("time_line_widget"));
        EXPECT_TRUE(made);
        const auto& templates = docs.Load(R"(<GUITemplates>
            <scroll_template id="v" vertical="true"/><scroll_template id="h" vertical="false"/></GUITemplates>)");
        made->Load(docs.Load(xml), templates);
        // Joined after loading, and to the same parent for each time line made here, so they share
        // one action log.
        parent->AddWidget(made);
        return made;
    }
    // A press on the key point as the pointer routing delivers it, with the given modifier keys.
    static void Click(KeyPoint* key, int keys = 0) { key->OnMouseDown({1, 1}, CBaseWidget::LeftButton, keys, false); }
    // A drag move over the bar to the position of a frame.
    void DragTo(Bar& bar, int frame) { bar.OnMouseMove({int(line->GetPosByFrame(frame)) + 1, 5}, 0, true); }
};

TEST_F(TimeLineTest, FramesTimesAndPositions)
{
    EXPECT_EQ(line->GetFramesPerSecond(), 20);
    // 10 seconds at 20 frames a second.
    EXPECT_EQ(line->GetTotalFrames(), 200);
    EXPECT_FLOAT_EQ(line->GetPosByFrame(4), 40.0f);
    // (39.9 - 20) / 5 is 3.98 and is rounded down: a position belongs to the frame that starts at
    // or before it.
    EXPECT_EQ(line->GetFrameByPos(39.9f), 3);
    // Converting a float outside the range of int is undefined in C++, so the result is held to
    // plus or minus 1000000000 and a NaN gives 0.
    EXPECT_EQ(line->GetFrameByPos(1e30f), 1000000000) << "far positions do not overflow";
    EXPECT_EQ(line->GetFrameByPos(-HUGE_VALF), -1000000000);
    EXPECT_EQ(line->GetFrameByPos(std::nanf("")), 0) << "no position is no frame's";

    auto zeroFps = Load(R"(<time_line_widget length="10" frames_per_second="0"/>)");
    // A speed of 0 in the XML is replaced by 20, unlike the 0 given to the constructor below.
    EXPECT_EQ(zeroFps->GetFramesPerSecond(), 20);
    EXPECT_EQ(zeroFps->GetTotalFrames(), 200);

    CTimeLineWidget thirty("", 0, 30, 5);
    // A frame lasts a whole number of milliseconds, 1000 / 30 = 33, so seven take 231 and not 233.
    EXPECT_EQ(thirty.FrameToTime(7), 231);
    EXPECT_EQ(thirty.TimeToFrame(1000), 30);
    CTimeLineWidget noSpeed("", 0, 0, 0);
    // Without a speed a frame counts as 1000 ms.
    EXPECT_EQ(noSpeed.FrameToTime(7), 7000) << "no division by zero";
    // A frame width of 0 would also divide by zero; such a line answers frame 0.
    EXPECT_EQ(noSpeed.GetFrameByPos(50), 0);
}

TEST_F(TimeLineTest, LoadLaysOutThePanelsAndScrollBars)
{
    EXPECT_EQ(kx::test::Bounds(*line, "button_close"), (kx::misc::Rect<float>{384, 0, 16, 16}));
    // The sizes written in the XML give way to the space left: 400 - 80 for the labels - 16 for
    // the scroll bar is 304 wide, and 200 - 16 is 184 high.
    EXPECT_EQ(kx::test::Bounds(*line, "panel_main"), (kx::misc::Rect<float>{80, 0, 304, 184}));
    EXPECT_EQ(kx::test::Bounds(*line, "panel_scale"), (kx::misc::Rect<float>{0, 0, 304, 30}));
    // Below the 30 pixel scale 184 - 30 = 154 remain. The labels and the vertical scroll bar get
    // the same top and height, which keeps them level with the bars.
    EXPECT_EQ(kx::test::Bounds(*line, "panel_animations"), (kx::misc::Rect<float>{0, 30, 304, 154}));
    EXPECT_EQ(kx::test::Bounds(*line, "panel_labels"), (kx::misc::Rect<float>{0, 30, 80, 154}));
    const kx::gui::CScrollWidget* vertical = line->GetScroll(true);
    const kx::gui::CScrollWidget* horizontal = line->GetScroll(false);
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_EQ(kx::test::Bounds(*vertical), (kx::misc::Rect<float>{384, 30, 16, 154}));
    EXPECT_EQ(kx::test::Bounds(*horizontal), (kx::misc::Rect<float>{80, 184, 304, 16}));
    // The horizontal scroll bar counts in frame widths, not pixels: the content is 200 * 5 + 20 =
    // 1020 wide, and 1020 / 5 = 204. The page is the 304 pixel view in the same unit, 60.8.
    EXPECT_FLOAT_EQ(horizontal->GetMaxValue(), 204);
    EXPECT_FLOAT_EQ(horizontal->GetPageSize(), 304.0f / 5);
    EXPECT_FLOAT_EQ(horizontal->GetButtonValue(), 204.0f / 20);
    EXPECT_EQ(line->GetScaleBar()->GetSize(), V(1020, 30));
}

TEST_F(TimeLineTest, AMissingLayoutLeavesTheWidgetInert)
{
    // Created before the load, so that it catches the complaint about the panel that is absent.
    kx::test::CLogCapture log;
    auto bare = Load(R"(<time_line_widget width="100" height="50"><image_widget id="panel_main"/></time_line_widget>)");
    EXPECT_EQ(bare->AddAnimationBar(u"x", 1), nullptr);
    EXPECT_TRUE(log.Contains("panel_scale"));
    // Never loaded, so it has no panels at all; adding a bar must still answer null.
    CTimeLineWidget unloaded;
    EXPECT_EQ(unloaded.AddAnimationBar(u"x", 1), nullptr);
}

TEST_F(TimeLineTest, BarsStackAndScroll)
{
    Bar* first = nullptr;
    for (int i = 0; i < 10; ++i) {
        Bar* bar = line->AddAnimationBar(u"item", 100 + i);
        ASSERT_TRUE(bar);
        first = first ? first : bar;
        EXPECT_EQ(bar->GetSize(), V(1020, 20));
        EXPECT_EQ(bar->GetOffset().Y, 20.0f * float(i));
    }
    EXPECT_EQ(line->EnumAnimationBars(), 10u);
    // The user data run from 100 to 109 in order of adding, so 103 belongs to the fourth bar.
    EXPECT_EQ(line->GetAnimationBarByUserData(103), std::next(line->GetAnimationBars().begin(), 3)->first.get());
    EXPECT_EQ(line->GetAnimationBarByUserData(7), nullptr);
    const kx::gui::CScrollWidget* vertical = line->GetScroll(true);
    // Unlike the horizontal one, this scroll bar counts pixels: ten bars of 20 make 200, and a
    // button step is one bar.
    EXPECT_FLOAT_EQ(vertical->GetMaxValue(), 200);
    EXPECT_FLOAT_EQ(vertical->GetButtonValue(), 20);

    // The bars and their labels sit in two separate containers. Scrolling moves the containers,
    // and the bars keep their offsets inside them; the vertical value must move both or the labels
    // would no longer match.
    const CBaseWidget* bars = first->GetParentWidget();
    const CBaseWidget* labels = line->GetAnimationBars().front().second->GetParentWidget();
    line->SetScrollValue(true, 40);
    EXPECT_EQ(bars->GetOffset(), V(0, -40));
    EXPECT_EQ(labels->GetOffset(), V(0, -40));
    // 102 frame widths of 5 pixels are 510 pixels. The scale moves along, while the labels are not
    // part of this check.
    line->SetScrollValue(false, 102);
    EXPECT_EQ(bars->GetOffset(), V(-510, -40));
    EXPECT_EQ(line->GetScaleBar()->GetOffset().X, -510);
    // Frame 98 lies at the scale's left edge; the view is 304 pixels wide.
    const auto* drawer =
        static_cast<const CTimeLineWidget::CScaleDrawerWidget*>(line->GetScaleBar()->GetWidget("drawer").get());
    // (510 - 20) / 5 = 98. The right edge of the view lies at (510 + 304 - 20) / 5 = 158.8, so the
    // drawer's last frame, 162, reaches a little past it.
    EXPECT_EQ(drawer->GetFirstFrame(), 98);
    EXPECT_EQ(drawer->GetLastFrame(), 162);

    EXPECT_TRUE(line->RemoveAnimationBar(*first));
    // The bar is no longer in the list, so a second removal changes nothing and says so.
    EXPECT_FALSE(line->RemoveAnimationBar(*first));
    // The gap closes: the bar now second stood at 40 before.
    EXPECT_EQ(std::next(line->GetAnimationBars().begin())->first->GetOffset().Y, 20);
    line->Clear();
    EXPECT_EQ(line->EnumAnimationBars(), 0u);
    line->SetScrollValue(true, 40);
    EXPECT_EQ(bars->GetOffset().Y, 0) << "no bars: nothing to scroll";
}

TEST_F(TimeLineTest, InsertingSplitsAndExtendsSpans)
{
    Bar& bar = *line->AddAnimationBar(u"a", 1);
    KeyPoint* ten = bar.InsertKeyPoint(10, false, 0);
    // A span needs a key point at both ends, so a single one makes none.
    EXPECT_EQ(Spans(bar), "");
    bar.InsertKeyPoint(30, false, 0);
    EXPECT_EQ(Spans(bar), "10-30 ");
    // Kept to see which object survives the split. The part on the left, 10-20, is the new span,
    // so a pointer to the old one now means 20-30.
    Span* old = bar.GetAnimations().front().get();
    KeyPoint* twenty = bar.InsertKeyPoint(20, false, 7);
    EXPECT_EQ(Spans(bar), "10-20 20-30 ");
    EXPECT_EQ(bar.GetAnimations().back().get(), old) << "the old span keeps the right part";
    EXPECT_EQ(bar.InsertKeyPoint(20, true, 9), twenty) << "an occupied frame answers its key point";
    // The user data passed with the second insert, 9, is dropped, and no further key point
    // appears.
    EXPECT_EQ(twenty->GetUserData(), 7);
    // Outside the present range nothing is split: 5 adds a span before the first, 40 one after the
    // last.
    bar.InsertKeyPoint(5, false, 0);
    bar.InsertKeyPoint(40, false, 0);
    EXPECT_EQ(Spans(bar), "5-10 10-20 20-30 30-40 ");
    EXPECT_EQ(Frames(bar), "5 10 20 30 40 ");
    EXPECT_EQ(bar.EnumKeyPoints(), 5u);
    // Every key point lies in front of every span.
    for (const auto& span : bar.GetAnimations())
        EXPECT_LT(span->GetLayer(), ten->GetLayer());
    EXPECT_EQ(bar.GetKeyPointByFrame(30)->GetFrame(), 30);
    EXPECT_EQ(bar.GetKeyPointByFrame(31), nullptr);
    // Nearest means nearest on the left: 30 is closer to 29, yet 20 is the answer, and before the
    // first key point there is none.
    EXPECT_EQ(bar.GetNearestKeyPointByFrame(29)->GetFrame(), 20);
    EXPECT_EQ(bar.GetNearestKeyPointByFrame(4), nullptr);
}

TEST_F(TimeLineTest, RemovingMergesOrDropsSpans)
{
    Bar& bar = *line->AddAnimationBar(u"a", 1);
    for (int f : {10, 20, 30, 40})
        bar.InsertKeyPoint(f, false, 0);
    // Sets the state on 10-20 alone, so the merge below shows which of the two spans passes its
    // state on.
    bar.GetAnimations().front()->SetAssigned(true);
    EXPECT_TRUE(bar.GetKeyPointByFrame(10)->IsInterpolate()) << "assigning marks the left key point";
    // An inner key point joins its two spans, 10-20 and 20-30, into one. The first or last one, as
    // tested next, takes its single span with it.
    EXPECT_TRUE(bar.RemoveKeyPoint(bar.GetKeyPointByFrame(20)));
    EXPECT_EQ(Spans(bar), "10-30 30-40 ");
    EXPECT_TRUE(bar.GetAnimations().front()->IsAssigned()) << "the merged span keeps the left one's state";
    EXPECT_TRUE(bar.RemoveKeyPoint(bar.GetKeyPointByFrame(10)));
    EXPECT_EQ(Spans(bar), "30-40 ");
    bar.InsertKeyPoint(50, false, 0);
    EXPECT_TRUE(bar.RemoveKeyPoint(bar.GetKeyPointByFrame(50)));
    EXPECT_EQ(Spans(bar), "30-40 ");
    KeyPoint* other = line->AddAnimationBar(u"b", 2)->InsertKeyPoint(30, false, 0);
    // A key point of another bar is refused, though this bar has one at the same frame 30.
    EXPECT_FALSE(bar.RemoveKeyPoint(other));
    bar.Clear();
    EXPECT_EQ(Frames(bar) + Spans(bar), "");
}

TEST_F(TimeLineTest, SpansFollowTheirKeyPointsAndAssignment)
{
    Bar& bar = *line->AddAnimationBar(u"a", 1);
    KeyPoint* left = bar.InsertKeyPoint(10, false, 0);
    bar.InsertKeyPoint(30, false, 0);
    line->Update();
    // Frame 10 is at 20 + 10 * 5 = 70, and a key point 10 wide is centred there from 65.
    line->Update();
    // Key points: 10 wide (a quarter of the picture), centred on their frame at the top of the bar.
    EXPECT_EQ(left->GetOffset(), V(65, 0));
    Span* span = bar.GetAnimations().front().get();
    // The span runs between the centres, not the edges, of its key points: from 70 to 170, the
    // position of frame 30.
    EXPECT_EQ(span->GetOffset(), V(70, 0));
    EXPECT_EQ(span->GetSize(), V(100, 6));
    // Interpolation set on the key point later is picked up by the span at its next update.
    left->SetInterpolate(true);
    line->Update();
    // The state goes both ways: assigning a span marks its left key point at once, while a mark on
    // the key point reaches the span through Update.
    EXPECT_TRUE(span->IsAssigned());
}

TEST_F(TimeLineTest, DraggingStaysBetweenTheNeighbours)
{
    Bar& bar = *line->AddAnimationBar(u"a", 1);
    for (int f : {10, 20, 30})
        bar.InsertKeyPoint(f, false, 0);
    KeyPoint* key = bar.GetKeyPointByFrame(20);
    // The click alone selects the key point, makes its frame the current one and arms the drag.
    // The moves that follow go to the bar, not to the key point.
    Click(key);
    EXPECT_TRUE(key->IsSelected());
    EXPECT_EQ(line->GetSelectedKeyPoint(), key);
    EXPECT_EQ(line->GetCurrentFrame(), 20);
    DragTo(bar, 2);
    // Two key points never share a frame by dragging: between 10 and 30 the range is 11 to 29.
    EXPECT_EQ(key->GetFrame(), 11);
    DragTo(bar, 100);
    EXPECT_EQ(key->GetFrame(), 29);
    // With Ctrl the right neighbour does not count: the bound is the end of the time line.
    Click(key, Ctrl);
    DragTo(bar, 500);
    // The time line has 200 frames counted from 0, so 199 is the last.
    EXPECT_EQ(key->GetFrame(), 199);

    // Forgets the actions of the clicks and moves, so the release is judged alone.
    parent->actions.clear();
    EXPECT_TRUE(bar.OnMouseUp({0, 0}, CBaseWidget::LeftButton, 0, true));
    EXPECT_EQ(parent->Names(), std::vector<std::string>{"key_point_changing_ended"});
    DragTo(bar, 50);
    EXPECT_EQ(key->GetFrame(), 199) << "the drag ended with the release";

    key->SetLock(true);
    Click(key);
    DragTo(bar, 150);
    // The lock holds against a direct SetFrame as well as against the pointer.
    key->SetFrame(3, true);
    EXPECT_EQ(key->GetFrame(), 199) << "a locked key point keeps its frame";
}

TEST_F(TimeLineTest, ControlDragMovesTheFollowingKeyPoints)
{
    Bar& bar = *line->AddAnimationBar(u"a", 1);
    for (int f : {10, 30, 50, 80})
        bar.InsertKeyPoint(f, false, 0);
    KeyPoint* fifty = bar.GetKeyPointByFrame(50);
    KeyPoint* eighty = bar.GetKeyPointByFrame(80);
    std::vector<std::string> seen;
    // Notes the selection at the moment of the action, since it changes while a group moves and is
    // put back before the move returns. The cast holds because this action's sender is a key
    // point.
    parent->onAction = [&](const char* action, kx::gui::CWidget* sender) {
        if (std::string_view(action) == "key_point_changed") {
            const KeyPoint* selected = line->GetSelectedKeyPoint();
            seen.push_back(std::to_string(static_cast<KeyPoint*>(sender)->GetFrame()) + " selected " +
                           (selected ? std::to_string(selected->GetFrame()) : "none"));
        }
    };
    Click(fifty, Ctrl);
    // The limit is a frame that must not be reached: 50 less its distance of 20 to the key point
    // before it.
    EXPECT_EQ(bar.GetLeftLimit(), 30);
    // The click moves the current frame before it reports the selection.
    EXPECT_EQ(parent->Names(), (std::vector<std::string>{"value_changed", "key_point_selected"}));
    DragTo(bar, 60);
    EXPECT_EQ(fifty->GetFrame(), 60);
    EXPECT_EQ(eighty->GetFrame(), 90);
    // The follower moves first, so the clicked key point never runs into it on the way right. Each
    // one is the selected key point while its own action is sent, and the clicked one is selected
    // again at the end.
    EXPECT_EQ(seen, (std::vector<std::string>{"90 selected 90", "60 selected 60"}));
    EXPECT_TRUE(fifty->IsSelected());
    EXPECT_FALSE(eighty->IsSelected());
    // Left of 31 a follower would reach its predecessor's gap: the clicked key point stops at 31.
    DragTo(bar, 0);
    EXPECT_EQ(fifty->GetFrame(), 31);
    // The group keeps its distances: going from 60 to 31 takes the follower from 90 to 61.
    EXPECT_EQ(eighty->GetFrame(), 61);

    // A plain click ends the group.
    Click(fifty);
    DragTo(bar, 40);
    // The drag to 40 moves the clicked key point alone.
    EXPECT_EQ(eighty->GetFrame(), 61);
}

TEST_F(TimeLineTest, ControlAltGathersEveryBar)
{
    Bar& a = *line->AddAnimationBar(u"a", 1);
    Bar& b = *line->AddAnimationBar(u"b", 2);
    for (int f : {10, 50, 80})
        a.InsertKeyPoint(f, false, 0);
    for (int f : {20, 45, 60, 70})
        b.InsertKeyPoint(f, false, 0);
    // A selection in the other bar, there to be dropped by the click.
    b.GetAnimations().front()->SetSelected(true, false);
    Click(a.GetKeyPointByFrame(50), Ctrl | Alt);
    EXPECT_EQ(b.GetSelectedAnimation(), nullptr) << "other bars drop their selection";
    // The gap before b's first follower (60, after 45) is 15, smaller than a's 40.
    EXPECT_EQ(a.GetLeftLimit(), 35);
    DragTo(a, 55);
    EXPECT_EQ(Frames(a), "10 55 85 ");
    // In b the key points after frame 50 move by the same 5 frames, while 20 and 45 stay.
    EXPECT_EQ(Frames(b), "20 45 65 75 ");

    // The group's bar goes: nothing follows any more, and nothing points into the removed bar.
    EXPECT_TRUE(line->RemoveAnimationBar(b));
    DragTo(a, 57);
    // The whole group is dissolved, a's own follower included: 85 stays, though the drag of the
    // clicked key point goes on.
    EXPECT_EQ(Frames(a), "10 57 85 ");
}

TEST_F(TimeLineTest, SelectionsAndCloseReachTheParent)
{
    Bar& a = *line->AddAnimationBar(u"a", 1);
    Bar& b = *line->AddAnimationBar(u"b", 2);
    for (int f : {10, 20})
        a.InsertKeyPoint(f, false, 0), b.InsertKeyPoint(f, false, 0);
    // Puts a selection into bar a, which the click on a span of bar b must clear.
    Click(a.GetKeyPointByFrame(10));
    Span* span = b.GetAnimations().front().get();
    parent->actions.clear();
    span->OnMouseDown({1, 1}, CBaseWidget::LeftButton, 0, false);
    EXPECT_EQ(parent->Names(), std::vector<std::string>{"animation_selected"});
    EXPECT_EQ(line->GetSelectedAnimation(), span);
    EXPECT_EQ(line->GetSelectedKeyPoint(), nullptr) << "one selection in the whole time line";
    EXPECT_TRUE(span->OnMouseUp({1, 1}, CBaseWidget::LeftButton, 0, false)) << "a release sends no pressed";
    EXPECT_EQ(parent->Names().size(), 1u);

    // The second argument decides whether the parent hears of the change; the frame is set either
    // way.
    line->SetCurrentFrame(42, false);
    EXPECT_EQ(parent->Names().size(), 1u);
    line->SetCurrentFrame(43, true);
    EXPECT_EQ(parent->Names().back(), "value_changed");

    auto* close = static_cast<kx::gui::CButtonWidget*>(line->GetWidget("button_close").get());
    close->OnButtonPressed();
    // The parent gets the time line as sender, not the button that was pressed.
    EXPECT_EQ(parent->actions.back(), (std::pair<std::string, kx::gui::CWidget*>{"timeline_close", line.get()}));
}

TEST_F(TimeLineTest, TheScaleSetsTheCurrentFrame)
{
    CTimeLineWidget::CScaleBarWidget& scale = *line->GetScaleBar();
    struct Case {
        int x;
        int frame;
    };
    // Position 45 is (45 - 20) / 5 = 5. Position 0 lies before frame 0 and 5000 past the end, so
    // these are held to the first and last frame, 0 and 199.
    for (const Case c : {Case{0, 0}, Case{45, 5}, Case{1019, 199}, Case{5000, 199}}) {
        scale.OnMouseDown({c.x, 5}, CBaseWidget::LeftButton, 0, false);
        EXPECT_EQ(line->GetCurrentFrame(), c.frame) << c.x;
        // Ends the drag that the press began, so the next case starts from rest.
        scale.OnMouseUp({c.x, 5}, CBaseWidget::LeftButton, 0, true);
    }
    // The thumb stays centred on the current frame.
    line->SetCurrentFrame(10, false);
    line->Update();
    // The offset is the left edge, so it is half the thumb's width, 4, before the frame's position
    // of 70.
    EXPECT_EQ(scale.GetThumb()->GetOffset().X, line->GetPosByFrame(10) - 4);
    // A press on the thumb, with any button, drags.
    EXPECT_FALSE(scale.IsDragging());
    scale.GetThumb()->OnMouseDown({0, 0}, CBaseWidget::RightButton, 0, true);
    EXPECT_TRUE(scale.IsDragging());
    // (120 - 20) / 5 = 20.
    scale.OnMouseMove({120, 3}, 0, true);
    EXPECT_EQ(line->GetCurrentFrame(), 20);
    // The left button's release ends a drag that the right button began. The move after it, to the
    // position of frame 40, must change nothing.
    scale.OnMouseUp({0, 0}, CBaseWidget::LeftButton, 0, true);
    scale.OnMouseMove({220, 3}, 0, true);
    EXPECT_EQ(line->GetCurrentFrame(), 20);
}

TEST(TimeScale, LabelsAndTheirSpacing)
{
    using Drawer = CTimeLineWidget::CScaleDrawerWidget;
    // Minutes and seconds have at least two digits. There are no hours: minutes simply go on past
    // 59, and a third digit appears at 100.
    const std::pair<float, const char16_t*> labels[] = {{0, u"00:00"},   {1, u"00:01"},    {61, u"01:01"},
                                                        {600, u"10:00"}, {3599, u"59:59"}, {6000, u"100:00"}};
    for (const auto& [seconds, text] : labels)
        EXPECT_EQ(Drawer::FormatLabel(seconds), text) << seconds;
    // "00:00" 30 pixels wide at 20 frames a second: every second at 5 pixels a frame, every 2 at 1.
    EXPECT_EQ(Drawer::LabelSpacing(30, 20, 5), 20);
    // The results fit whole seconds of text width / pixels per second + 1, turned into frames: 30
    // / 20 + 1 = 2 seconds, or 40 frames. A width of 0 still gives one second, so the spacing
    // never becomes 0.
    EXPECT_EQ(Drawer::LabelSpacing(30, 20, 1), 40);
    EXPECT_EQ(Drawer::LabelSpacing(0, 20, 5), 20);
    // 20 frames of 0.01 pixel make 0.2 pixel a second; with 1 in its place the result is 30 / 1 +
    // 1 = 31 seconds, or 620 frames.
    EXPECT_EQ(Drawer::LabelSpacing(30, 20, 0.01f), 620) << "under a pixel a second the divisor stays 1";
}

TEST_F(TimeLineTest, TheWidgetDragsWithinItsParentUnlessFixed)
{
    line->SetOffset(10, 10);
    // Background: below the labels, left of the horizontal scroll bar. Positions are local to the widget.
    EXPECT_TRUE(line->OnMouseDown({40, 190}, CBaseWidget::LeftButton, 0, false));
    line->OnMouseMove({50, 210}, 0, true);
    // Offset plus distance from the point of the press: (10, 10) + (50 - 40, 210 - 190).
    EXPECT_EQ(line->GetOffset(), V(20, 30));
    EXPECT_TRUE(line->OnMouseUp({45, 190}, CBaseWidget::LeftButton, 0, true));
    // The release applies a last move. Its position is local to the widget as already moved, so it
    // is again compared with the pressed point (40, 190): 5 to the right, 0 down.
    EXPECT_EQ(line->GetOffset(), V(25, 30));
    line->OnMouseMove({0, 0}, 0, true);
    EXPECT_EQ(line->GetOffset(), V(25, 30));

    line->SetDraggable(false);
    // A fixed widget leaves the press unhandled instead of swallowing it.
    EXPECT_FALSE(line->OnMouseDown({40, 190}, CBaseWidget::LeftButton, 0, false));
}

} // namespace
