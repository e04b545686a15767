// Input routing inside a window: pointer and broadcast passes, keyboard broadcast, focus and child windows.

#include "GuiProbes.h"

#include <gtest/gtest.h>

using namespace kx;
using namespace kx::test;
using gui::CBaseWindow;
using gui::CWidget;

namespace {

// Gives each test a probe window and the log it writes to. Tests build a small tree under the
// window, clear the log of what the setup wrote, send one event, and compare the lines in order,
// so a missing, extra or misordered delivery fails. The trailing b0 or b1 in a line is the
// broadcast argument the receiver was given.
struct WindowFixture : ::testing::Test {
    // Declared before the window, which writes into it: members are destroyed in reverse order, so
    // the log outlives the fixture's hold on the window.
    EventLog log;
    boost::intrusive_ptr<CProbeWindow> window{new CProbeWindow(log, "win")};
};

} // namespace

using Routing = WindowFixture;

// OnMouseDown logs the window's own line and then routes to the children; RouteOnMouseDown does
// only the routing, so an empty log there means that no child was even asked.
TEST_F(Routing, PointerPassReachesTheFrontMostChildUnderThePointerInItsOwnCoordinates)
{
    auto back = AddProbe(*window, log, "back", {0, 0, 100, 100}, 1);
    // Overlaps the first child from (50,50) to (100,100). The point (60,70) lies in both, and
    // becomes 60-50, 70-50 = (10,20) here.
    auto front = AddProbe(*window, log, "front", {50, 50, 100, 100}, 2);
    log.clear();

    EXPECT_TRUE(window->OnMouseDown({60, 70}, CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(log, (EventLog{"win down 60,70 button 0 state 0 b0", "front down 10,20 button 0 state 0 b0"}));

    // The front child declines: the one behind gets the event.
    front->handles = false;
    log.clear();
    EXPECT_TRUE(window->OnMouseDown({60, 70}, CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(log, (EventLog{"win down 60,70 button 0 state 0 b0", "front down 10,20 button 0 state 0 b0",
                             "back down 60,70 button 0 state 0 b0"}));

    // Outside every child: nobody but the window; edges: right and bottom are outside.
    log.clear();
    back->handles = false;
    EXPECT_FALSE(window->RouteOnMouseDown({150, 20}, CBaseWidget::LeftButton, 0, false));
    // The right edge of "back" by itself: x = 100 is just past its 0..99, while y = 40 is within
    // its height and above "front", which starts at 50.
    EXPECT_FALSE(window->RouteOnMouseDown({100, 40}, CBaseWidget::LeftButton, 0, false));
    EXPECT_TRUE(log.empty());
}

TEST_F(Routing, HiddenChildrenStillReceiveDisabledAndDeadOnesDoNot)
{
    auto hidden = AddProbe(*window, log, "hidden", {0, 0, 10, 10}, 3);
    auto disabled = AddProbe(*window, log, "disabled", {0, 0, 10, 10}, 2);
    hidden->AddFlags(CBaseWidget::FlagHidden);
    disabled->AddFlags(CBaseWidget::FlagDisabled);
    // Declining lets the pass go on to the widgets behind; if this one took the move, the silence
    // of the other two would prove nothing.
    hidden->handles = false;
    auto dead = AddProbe(*window, log, "dead", {0, 0, 10, 10}, 1);
    // No Update runs between the removal and the move, so a removed child has to be passed over at
    // once.
    window->RemoveWidget(dead);
    log.clear();

    window->RouteOnMouseMove({5, 5}, 0, false);
    EXPECT_EQ(log, (EventLog{"hidden move 5,5 state 0 b0"}));
}

TEST_F(Routing, BroadcastPassReachesEveryWidgetThatAskedEvenThroughParentsThatDidNot)
{
    // The last argument is the set of broadcasts a widget asks for. With 0 the panel gets none
    // itself, yet the pass still has to descend through it.
    auto panel = AddProbe(*window, log, "panel", {100, 100, 10, 10}, 1, 0);
    auto deep = AddProbe(*panel, log, "deep", {5, 5, 1, 1}, 1, CWidget::BroadcastOnMouseUp);
    auto other = AddProbe(*window, log, "other", {0, 0, 1, 1}, 2, CWidget::BroadcastOnMouseUp);
    // Asks for a different event, so it must stay out of the log although it is the front-most
    // child.
    auto moveOnly = AddProbe(*window, log, "moveonly", {0, 0, 1, 1}, 3, CWidget::BroadcastOnMouseMove);
    other->handles = false;
    log.clear();

    // No hit test and no early stop; positions in each receiver's coordinates.
    EXPECT_TRUE(window->RouteOnMouseUp({500, 400}, CBaseWidget::RightButton, 4, true));
    // Offsets add up along the tree: 500-100-5 = 395 and 400-100-5 = 295. "other" declines, so the
    // true result comes from "deep".
    EXPECT_EQ(log, (EventLog{"other up 500,400 button 1 state 4 b1", "deep up 395,295 button 1 state 4 b1"}));

    deep->handles = false;
    log.clear();
    EXPECT_FALSE(window->RouteOnMouseUp({0, 0}, CBaseWidget::LeftButton, 0, true));
    // Both listeners are still called when both decline; only the result changes to false.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Routing, KeysGoToTheFocusedWidgetThenToBroadcastListeners)
{
    // The rectangles are empty because keys are delivered by focus and by broadcast request, with
    // no hit test.
    auto edit = AddProbe(*window, log, "edit", {}, 1);
    auto hotkeys = AddProbe(*window, log, "hotkeys", {}, 2, CWidget::BroadcastOnKeyDown);
    auto chars = AddProbe(*window, log, "chars", {}, 3, CWidget::BroadcastOnChar);
    edit->SetChildFocused(edit.get()); // climbs to the window
    EXPECT_EQ(window->GetFocusedWidget(), edit.get());
    EXPECT_TRUE(edit->IsFocused());
    log.clear();

    EXPECT_TRUE(window->OnKeyDown(10000, 2, 77, false));
    // "chars" is absent because it asked for characters only. The window has no b1 line: the
    // broadcast goes to its children.
    EXPECT_EQ(log, (EventLog{"win keydown 10000 state 2 data 77 b0", "edit keydown 10000 state 2 data 77 b0",
                             "hotkeys keydown 10000 state 2 data 77 b1"}));

    // The base broadcast returns false: the result is the focused widget's.
    edit->handles = false;
    log.clear();
    EXPECT_FALSE(window->OnChar(u'ж', 0, 0, false));
    EXPECT_EQ(log, (EventLog{"win char 1078 state 0 data 0 b0", "edit char 1078 state 0 data 0 b0",
                             "chars char 1078 state 0 data 0 b1"}));
}

// Focus changes are checked through the notifications that widgets log, and the removal through
// what a later key event reaches.
TEST_F(Routing, FocusSkipsDisabledWidgetsAndIsDroppedWhenTheWidgetLeavesTheTree)
{
    auto a = AddProbe(*window, log, "a", {});
    auto b = AddProbe(*window, log, "b", {});
    auto panel = AddProbe(*window, log, "panel", {});
    auto inner = AddProbe(*panel, log, "inner", {});
    b->AddFlags(CBaseWidget::FlagDisabled);
    log.clear();

    window->SetChildFocused(a.get());
    window->SetChildFocused(b.get());     // recorded as focused without being told
    window->SetChildFocused(inner.get()); // b, still disabled, is not told either
    EXPECT_EQ(log, (EventLog{"a focused 1", "a focused 0", "inner focused 1"}));
    EXPECT_EQ(window->GetFocusedWidget(), inner.get());

    // Removing the panel takes the focused widget out of the tree: the window forgets it, so that a key
    // event after the panel is gone reaches nobody (the widget is freed here; ASan catches a stale pointer).
    window->RemoveWidget(panel);
    window->Update();
    EXPECT_EQ(window->GetFocusedWidget(), nullptr);
    // Both of the test's own references must go before the key event; otherwise they would keep
    // the widget alive and hide a stale focus pointer.
    panel.reset();
    inner.reset();
    log.clear();
    window->OnKeyDown(65, 0, 0, false);
    EXPECT_EQ(log, (EventLog{"win keydown 65 state 0 data 0 b0"}));

    window->SetChildFocused(a.get());
    // Here the focus is dropped by the call itself, with no Update in between.
    window->RemoveAllWidgets();
    EXPECT_EQ(window->GetFocusedWidget(), nullptr);
}

TEST_F(Routing, AChildWindowSwallowsAllInputEvenOutsideItsRectangle)
{
    // Covers the pointer and asks for broadcasts, so it would log both mouse events if the child
    // window did not take them first. The focused edit does the same job for the key.
    AddProbe(*window, log, "button", {0, 0, 1000, 1000}, 1, 0x1FF);
    auto focused = AddProbe(*window, log, "edit", {0, 0, 1, 1});
    window->SetChildFocused(focused.get());
    boost::intrusive_ptr<CProbeWindow> dialog(new CProbeWindow(log, "dialog"));
    dialog->SetOffset(300, 200);
    dialog->SetSize(100, 100);
    window->AddChildWindow(dialog);
    EXPECT_EQ(dialog->GetParentWindow(), window.get());
    log.clear();

    // The dialog receives the point in its own coordinates, 10-300 = -290 and 10-200 = -190, with
    // no check against its 100 x 100 size.
    EXPECT_TRUE(window->OnMouseDown({10, 10}, CBaseWidget::LeftButton, 0, false));
    EXPECT_TRUE(window->OnMouseDown({10, 10}, CBaseWidget::LeftButton, 0, true));
    EXPECT_TRUE(window->OnKeyDown(65, 0, 0, false));
    EXPECT_EQ(log, (EventLog{"win down 10,10 button 0 state 0 b0", "dialog down -290,-190 button 0 state 0 b0",
                             "win down 10,10 button 0 state 0 b1", "dialog down -290,-190 button 0 state 0 b1",
                             "win keydown 65 state 0 data 0 b0", "dialog keydown 65 state 0 data 0 b0"}));

    // A disabled child window still consumes the event.
    dialog->AddFlags(CBaseWidget::FlagDisabled);
    log.clear();
    // True although no child logged anything: the event goes neither to the disabled dialog nor on
    // to the focused edit.
    EXPECT_TRUE(window->OnKeyDown(65, 0, 0, false));
    EXPECT_EQ(log, (EventLog{"win keydown 65 state 0 data 0 b0"}));
}

// The log is not cleared on the way, so the final comparison covers the whole life of the dialog,
// including that adding a null window notifies nobody.
TEST_F(Routing, ChildWindowsOpenCloseAndDieThroughTheirNotifications)
{
    boost::intrusive_ptr<CProbeWindow> dialog(new CProbeWindow(log, "dialog"));
    window->AddChildWindow(dialog);
    window->AddChildWindow(nullptr);
    EXPECT_EQ(window->GetChildWindow(), dialog) << "a null window leaves the child in place";

    dialog->allowClose = false;
    window->RemoveChildWindow();
    EXPECT_EQ(window->GetChildWindow(), dialog) << "the child refused to close";

    dialog->allowClose = true;
    // The flag alone closes nothing; the parent's next Update finds it, notifies the dialog and
    // detaches it. The test's own pointer keeps the dialog alive to be queried afterwards.
    dialog->AddFlags(CBaseWidget::FlagDead);
    window->Update();
    EXPECT_EQ(window->GetChildWindow(), nullptr);
    EXPECT_EQ(dialog->GetParentWindow(), nullptr);
    // The first "closing" is the refused request and the second comes from the Update, after the
    // window's own update line.
    EXPECT_EQ(log, (EventLog{"dialog opened", "dialog closing", "win update", "dialog closing"}));
}
