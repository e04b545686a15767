// The scroll bar (values, paging, thumb drag, step buttons, wheel, values read from XML), the button's states and
// sounds, the Lua widget's instance tables and fall-backs, the image box and the toolbar.

#include "LuaWindowFixture.h"
#include "tests/gui/RenderFixture.h"

#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/ImageBoxWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LuaWidget.h"
#include "gui/widgets/ProgressBarWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "gui/widgets/ToolbarWidget.h"

#include <cmath>

using namespace kx;
using namespace kx::test;
using gui::CBaseWidget;
using gui::CButtonWidget;
using gui::CScrollWidget;
using IntVector = CBaseWidget::IntVector;

namespace {

// A parent that keeps the actions of its children.
class CRecordingParent : public gui::CWidget {
public:
    // The size covers points such as {300, 300} and {500, 900}, so a pointer sent there has left
    // the child under test but is still inside the parent.
    CRecordingParent() : CWidget("parent", 0, 0) { SetSize(1000, 1000); }
    // The base is not called, so an action ends here. The sender is dropped: the actions of all
    // children share one list, in the order they came.
    void OnChildAction(const char* action, gui::CWidget* sender) override { actions.push_back(action); }
    // Swapping empties the list, so each call returns the actions since the previous call. Tests
    // also call it and drop the result, to forget what their set-up caused.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(actions);
        return taken;
    }
    std::vector<std::string> actions;
};

// Presses and releases as the widget manager sends them: pointer routing, then the broadcast pass.
void Down(CBaseWidget& w, IntVector p)
{
    // The result of the pointer pass is ignored: the broadcast pass follows even when a widget
    // took the press.
    w.OnMouseDown(p, CBaseWidget::LeftButton, 0, false);
    w.OnMouseDown(p, CBaseWidget::LeftButton, 0, true);
}
void Up(CBaseWidget& w, IntVector p)
{
    // A release away from the pressed widget reaches it through the second pass. The thumb's drag
    // and a button pressed and then left both end that way.
    w.OnMouseUp(p, CBaseWidget::LeftButton, 0, false);
    w.OnMouseUp(p, CBaseWidget::LeftButton, 0, true);
}
void Move(CBaseWidget& w, IntVector p)
{
    // The broadcast pass lets a drag go on when the pointer is no longer over the widget, as in
    // the thumb test's move to {500, 50}.
    w.OnMouseMove(p, 0, false);
    w.OnMouseMove(p, 0, true);
}

// A vertical bar 16 wide: buttons of 16 x 16 at both ends and a track of 101 between them (y 16 .. 117).
struct ScrollTest : LuaWindowFixture {
    // Declared before the widgets: members are destroyed in reverse order, so the fixture's
    // pointers to the widgets are released while the textures still exist.
    CSizedTextures textures;
    boost::intrusive_ptr<CRecordingParent> parent{new CRecordingParent};
    boost::intrusive_ptr<CScrollWidget> scroll;

    void SetUp() override
    {
        LuaWindowFixture::SetUp();
        // The pictures are the track, the thumb and the two step buttons. A button picture holds
        // four states side by side, so 64 x 16 gives a button of 16 x 16. The thumb's length comes
        // from the page size, not from its picture.
        scroll = new CScrollWidget(textures.Image(16, 101), textures.Image(64, 10), textures.Image(64, 16),
                                   textures.Image(64, 16), true, "bar", 0, 0);
        // The bar sits at 0, 0 of the parent, so points sent to the parent and points sent
        // straight to the bar use the same numbers.
        parent->AddWidget(scroll);
    }
    // Measured from the bar's top, the top button included: value 0 puts the thumb at 16, not at
    // 0.
    float ThumbTop() const { return scroll->GetThumb()->GetOffset().Y; }
    float ThumbLength() const { return scroll->GetThumb()->GetSize().Y; }
};

TEST_F(ScrollTest, PartsAreLaidOutAlongTheAxis)
{
    EXPECT_EQ(scroll->GetSize(), misc::Vector<float>(16, 16 + 101 + 16));
    // The last two numbers are a width and a height, not a corner: the track starts at 16, is 101
    // long and so ends at 117.
    EXPECT_EQ(Bounds(*scroll->GetBack()), misc::Rect<float>(0, 16, 16, 101));
    EXPECT_EQ(scroll->GetBottomButton()->GetOffset(), misc::Vector<float>(0, 117));
    // The maximum goes first because the page size is held between 1 and the maximum in force when
    // it is set.
    scroll->SetMaxValue(3);
    scroll->SetPageSize(1);
    EXPECT_EQ(ThumbLength(), 34); // ceil(101 / 3)
    // A layout asking for another width keeps the bar's; its height follows.
    scroll->SetSize(40, 233);
    // The buttons keep their 16 each and the track takes the rest: 233 - 32 = 201, which puts the
    // bottom button at 16 + 201 = 217.
    EXPECT_EQ(scroll->GetSize(), misc::Vector<float>(16, 233));
    EXPECT_EQ(scroll->GetBack()->GetSize().Y, 201);
    EXPECT_EQ(scroll->GetBottomButton()->GetOffset().Y, 217);
}

TEST_F(ScrollTest, ValuesAreClampedAndEverySetValueIsReported)
{
    // With a maximum of 100 and a page of 10 the largest value is 90, where the page just touches
    // the end.
    scroll->SetMaxValue(100);
    scroll->SetPageSize(10);
    // Drops whatever the two setters above reported, so the loop sees the actions of SetValue
    // alone.
    parent->Take();
    const struct {
        float set, want;
    } cases[] = {{-5, 0}, {95, 90}, {90, 90}, {42.5f, 42.5f}};
    // The order matters: 95 is cut to 90, and the next case sets 90 again. That shows a report is
    // sent even when the value does not change.
    for (const auto& c : cases) {
        scroll->SetValue(c.set);
        EXPECT_EQ(scroll->GetValue(), c.want) << c.set;
        EXPECT_EQ(parent->Take(), std::vector<std::string>{"value_changed"}) << c.set;
    }
    // The value left by the last case, 42.5, is 0.425 of the maximum, so the thumb lies 42.925
    // down the track, at 58.925 from the bar's top.
    EXPECT_FLOAT_EQ(ThumbTop(), 16 + 101 * 42.5f / 100);

    scroll->SetValue(20);
    parent->Take();
    // 20 of 100 becomes 40 of 200. The page size is not scaled.
    scroll->SetMaxValue(200); // the value keeps its proportion, silently
    EXPECT_EQ(scroll->GetValue(), 40);
    EXPECT_EQ(scroll->GetPageSize(), 10);
    EXPECT_TRUE(parent->Take().empty());

    // A maximum below 1 is raised to 1, and the page of 10 is pulled down with it.
    scroll->SetMaxValue(0.5f);
    EXPECT_EQ(scroll->GetMaxValue(), 1);
    EXPECT_EQ(scroll->GetPageSize(), 1);
    // The maximum is raised again first. With it still at 1, both page sizes below would end at 1
    // and the upper limit would go untested.
    scroll->SetMaxValue(100);
    scroll->SetPageSize(0);
    EXPECT_EQ(scroll->GetPageSize(), 1);
    scroll->SetPageSize(500);
    EXPECT_EQ(scroll->GetPageSize(), 100);
    EXPECT_EQ(ThumbLength(), 101); // fills the track: no drag possible
    scroll->SetValue(0);
    // The thumb now spans the track from 16 to 117, so this press lands on it. With a page as
    // large as the range, 0 is the one value left and the move is not taken.
    Down(*parent, {8, 20});
    EXPECT_FALSE(scroll->OnMouseMove({8, 80}, 0, true));
    EXPECT_EQ(scroll->GetValue(), 0);
}

TEST_F(ScrollTest, WheelStepsScrollTowardsZero)
{
    scroll->SetMaxValue(100);
    scroll->SetPageSize(10);
    // One wheel step is worth 16. A positive step lowers the value, 50 - 16 = 34, and three
    // negative ones raise it, 34 + 48 = 82, still below the limit of 90.
    scroll->SetMouseWheelK(16);
    scroll->SetValue(50);
    parent->Take();
    EXPECT_TRUE(scroll->OnMouseWheel({8, 50}, 1, 0, false));
    EXPECT_EQ(scroll->GetValue(), 34);
    EXPECT_TRUE(scroll->OnMouseWheel({8, 50}, -3, 0, false));
    EXPECT_EQ(scroll->GetValue(), 82);
    // One report for each wheel event, not for each step: the second event was three steps long.
    EXPECT_EQ(parent->Take(), (std::vector<std::string>{"value_changed", "value_changed"}));
}

TEST_F(ScrollTest, PressesOnTheTrackPageTowardsThePointer)
{
    scroll->SetMaxValue(100);
    scroll->SetPageSize(10); // thumb 11 long
    scroll->SetValue(50);    // thumb at 16 + 50.5
    struct {
        IntVector at;
        float want;
    } const cases[] = {
        {{8, 110}, 60}, // below the thumb
        {{8, 30}, 50},  // above it
    };
    // The cases build on each other. The first press, below the thumb, adds a page and leaves 60;
    // the thumb then starts at 76.6, so y 30 is above it and takes a page off again.
    for (const auto& c : cases) {
        sounds.clear();
        Down(*parent, c.at);
        Up(*parent, c.at);
        EXPECT_EQ(scroll->GetValue(), c.want) << c.at.Y;
        // A single entry for the press and release together: the page turn sounds once and the
        // release adds nothing.
        EXPECT_EQ(sounds, std::vector<std::string>{""}) << "the set-value sound (none declared)";
    }
}

TEST_F(ScrollTest, TheThumbFollowsThePointerAlsoOutsideTheBar)
{
    scroll->SetMaxValue(100);
    scroll->SetPageSize(10); // thumb 11 long, free length 90 for values 0 .. 90
    scroll->SetValue(0);
    Down(*parent, {8, 20}); // 4 below the thumb's top
    // The moves below mean nothing unless the drag has begun, so the test stops here if it has
    // not.
    ASSERT_EQ(scroll->GetThumb()->GetButtonState(), CButtonWidget::StatePressed);
    // Value range and free length are both 90, so one pixel of travel is one unit: 45 pixels down
    // from the press gives 45. The 4 pixels between pointer and thumb top do not count.
    Move(*parent, {8, 20 + 45});
    EXPECT_NEAR(scroll->GetValue(), 45.0f, 0.01f);
    Move(*parent, {500, 20 + 30}); // far to the side: the moves still reach the thumb
    EXPECT_NEAR(scroll->GetValue(), 30.0f, 0.01f);
    // 880 pixels below the press is far past the end of the track, and the value stops at 90.
    Move(*parent, {8, 900});
    EXPECT_EQ(scroll->GetValue(), 90);
    Up(*parent, {500, 900});
    EXPECT_NE(scroll->GetThumb()->GetButtonState(), CButtonWidget::StatePressed);
    // Once released, the thumb no longer follows: a move back to where the drag began leaves the
    // value alone.
    Move(*parent, {8, 20});
    EXPECT_EQ(scroll->GetValue(), 90);
}

TEST_F(ScrollTest, StepButtonsStepOnAReleaseOverThemselves)
{
    scroll->SetMaxValue(100);
    scroll->SetPageSize(10);
    scroll->SetButtonValue(5);
    scroll->SetValue(50);
    // The bottom button covers y 117 to 133. The release at 121 is another point of the same
    // button, which is enough for a step of 5.
    Down(*parent, {8, 120}); // the bottom button
    Up(*parent, {8, 121});
    EXPECT_EQ(scroll->GetValue(), 55);
    // The top button covers y 0 to 16. A press by itself must not step, so the release far away
    // leaves 55.
    Down(*parent, {8, 3}); // the top button, released elsewhere
    Up(*parent, {300, 300});
    EXPECT_EQ(scroll->GetValue(), 55);
    Down(*parent, {8, 3});
    Up(*parent, {8, 3});
    EXPECT_EQ(scroll->GetValue(), 50);
}

TEST_F(ScrollTest, LoadReadsTheTemplateSoundsAndValues)
{
    // The reference points into docs and is used after a second document is loaded, so docs has to
    // keep what it loaded earlier.
    const core::CSettingsGroup& templates = docs.Load(R"(<GUITemplates><scroll_template id="s" vertical="false"
        sound_on_drag_and_drop="drag" sound_on_button_press="step" sound_on_set_value="page"/></GUITemplates>)");
    boost::intrusive_ptr<CScrollWidget> loaded(new CScrollWidget());
    parent->AddWidget(loaded);
    loaded->Load(
        docs.Load(R"(<scroll_widget scroll_template="s" max_value="50" page_size="5" value="60" button_value="2"/>)"),
        templates);
    EXPECT_FALSE(loaded->IsVertical());
    EXPECT_EQ(loaded->GetMaxValue(), 50);
    EXPECT_EQ(loaded->GetPageSize(), 5);
    // The 60 in the XML is held to maximum minus page, 50 - 5 = 45, so the limits from the XML
    // must count before the value does.
    EXPECT_EQ(loaded->GetValue(), 45);
    EXPECT_EQ(loaded->GetButtonValue(), 2);
    // The four are the track, the thumb and the two step buttons.
    EXPECT_EQ(loaded->GetWidgets().size(), 4u); // the old parts left at once
}

TEST_F(ScrollTest, NonFiniteValuesInTheXmlReadAsAbsent)
{
    const core::CSettingsGroup& templates = docs.Load(R"(<GUITemplates><scroll_template id="s"/></GUITemplates>)");
    // A loaded bar's maximum, page, value and button value, then its value after one wheel step.
    const auto load = [&](const std::string& attributes) {
        // A new bar for each call, so nothing from an earlier load can stand in for an attribute
        // that was refused.
        boost::intrusive_ptr<CScrollWidget> bar(new CScrollWidget());
        parent->AddWidget(bar);
        bar->Load(docs.Load("<scroll_widget scroll_template=\"s\"" + attributes + "/>"), templates);
        std::vector<float> seen{bar->GetMaxValue(), bar->GetPageSize(), bar->GetValue(), bar->GetButtonValue()};
        // The wheel factor is read through its effect: with all five valid attributes, one step of
        // -1 takes the value from 20 to 23.
        bar->OnMouseWheel({0, 0}, -1, 0, false);
        seen.push_back(bar->GetValue());
        return seen;
    };
    // The values fit together, 20 being below 50 - 5, so limits do not hide the effect of dropping
    // one attribute.
    const std::pair<const char*, const char*> valid[] = {
        {"max_value", "50"}, {"page_size", "5"}, {"value", "20"}, {"mouse_wheel_k", "3"}, {"button_value", "2"}};
    // 1e39 is a number, but none a float can hold.
    for (const char* bad : {"inf", "nan", "1e999", "1e39"})
        for (const auto& [key, value] : valid) {
            std::string withBad, without;
            // Builds two attribute lists that differ in one place. For page_size and nan, withBad
            // holds page_size="nan" among four valid attributes, while without holds just those
            // four.
            for (const auto& [other, otherValue] : valid) {
                const std::string fine = std::string(" ") + other + "=\"" + otherValue + "\"";
                // This compares pointers, not text. It works because both loops walk the same
                // array, so an entry's name has the same address in each; names from another array
                // would need a string comparison.
                withBad += other == key ? std::string(" ") + key + "=\"" + bad + "\"" : fine;
                without += other == key ? "" : fine;
            }
            // A NaN that got through into any of the five numbers fails here as well, because NaN
            // is not equal even to itself.
            EXPECT_EQ(load(withBad), load(without)) << key << "=\"" << bad << "\"";
        }
}

TEST(PolyContains, SquareInEitherWinding)
{
    misc::Poly<4> cw, ccw;
    const misc::Vector<float> corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The second polygon takes the corners from last to first, which reverses the winding and
    // keeps the shape.
    for (int i = 0; i < 4; ++i)
        cw[i] = corners[i], ccw[i] = corners[3 - i];
    for (const misc::Poly<4>* p : {&cw, &ccw}) {
        EXPECT_TRUE(p->IsContains(5, 5));
        // Edges and corners count as outside; the corner at 10, 10 is checked next.
        EXPECT_FALSE(p->IsContains(0, 5)); // on an edge
        EXPECT_FALSE(p->IsContains(10, 10));
        EXPECT_FALSE(p->IsContains(11, 5));
    }
}

struct ButtonTest : LuaWindowFixture {
    CSizedTextures textures;
    boost::intrusive_ptr<CRecordingParent> parent{new CRecordingParent};
    boost::intrusive_ptr<CButtonWidget> button;
    void SetUp() override
    {
        LuaWindowFixture::SetUp();
        // Four states share the 400 pixels, so the button covers 0 to 100 by 0 to 50: {10, 10} is
        // on it and {300, 300} is off it, inside the parent.
        button = new CButtonWidget(textures.Image(400, 50), nullptr, "b", 0, 0);
        // The names have no meaning beyond telling the entries in sounds apart.
        button->SetSounds("press", "over", "refused");
        parent->AddWidget(button);
    }
    // Looks at the hidden flag alone. A picture can be shown in this sense and still have an alpha
    // of 0 from a fade.
    bool Shown(int state) const { return !button->GetStateImage(state)->HasAnyFlag(CBaseWidget::FlagHidden); }
};

TEST_F(ButtonTest, FourStatePicturesCutFromOneImage)
{
    EXPECT_EQ(button->GetSize(), misc::Vector<float>(100, 50));
    EXPECT_EQ(button->GetPreferredSize(), misc::Vector<float>(100, 50));
    for (int state = 0; state < 4; ++state) {
        const auto& source = button->GetStateImage(state)->GetImage().GetSourceRect();
        // The pictures lie from left to right in the order of the state numbers, so the pressed
        // state, 2, starts at x 200.
        EXPECT_EQ(source.X, 100 * state);
        EXPECT_EQ(source.Width, 100);
        EXPECT_EQ(source.Height, 50);
    }
}

// A button the pointer never reached shows its normal picture, fully, whether new or enabled again; the pointer's
// arrival fades to the highlight. (A new menu used to show every button highlighted until the mouse moved.)
TEST_F(ButtonTest, NotHighlightedUntilThePointerComes)
{
    // Each call also runs an update, because the alpha changes there and not when the state does.
    // No fade time is set, so one update completes the change.
    const auto normalAlpha = [&] {
        button->DoUpdate();
        return button->GetStateImage(CButtonWidget::StateNormal)->GetColor().a;
    };
    EXPECT_EQ(normalAlpha(), 255);
    // Enabling must return to the normal picture at full alpha, not to the highlight, as the
    // pointer has not been near the button.
    button->DisableButton(true);
    button->DisableButton(false);
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateNormal);
    EXPECT_EQ(normalAlpha(), 255);
    Move(*parent, {10, 10});
    EXPECT_EQ(normalAlpha(), 0);
    Move(*parent, {300, 300});
    EXPECT_EQ(normalAlpha(), 255);
}

TEST_F(ButtonTest, StatesActionsAndSoundsOfAClick)
{
    Move(*parent, {10, 10});
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateOver);
    Down(*parent, {10, 10});
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StatePressed);
    // While pressed, the over picture stays visible above the pressed one so that it can fade out.
    EXPECT_TRUE(Shown(1) && Shown(2) && !Shown(0) && !Shown(3));
    Up(*parent, {20, 20});
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateOver);
    Move(*parent, {300, 300});
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateNormal);
    // The click is reported once, although press and release are each sent in two passes.
    EXPECT_EQ(parent->Take(), (std::vector<std::string>{"overed", "pressed", "lost_over"}));
    EXPECT_EQ(sounds, (std::vector<std::string>{"over", "press"}));

    // Pressed, left and released outside: no click.
    sounds.clear();
    Move(*parent, {10, 10});
    Down(*parent, {10, 10});
    Move(*parent, {300, 300});
    // A pressed button stays pressed while the pointer is away, so that a return and release could
    // still count.
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StatePressed);
    Up(*parent, {300, 300});
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateNormal);
    // Neither pressed nor lost_over is reported, and the press sound is missing too: both the
    // click's action and its sound wait for a release over the button.
    EXPECT_EQ(parent->Take(), std::vector<std::string>{"overed"});
    EXPECT_EQ(sounds, std::vector<std::string>{"over"});
}

TEST_F(ButtonTest, DoubleClicksPressAgain)
{
    Move(*parent, {10, 10});
    Down(*parent, {10, 10});
    Up(*parent, {10, 10});
    // The double click takes the place of the second press, so the release after it gives the
    // second "pressed".
    button->OnDoubleClick({10, 10}, 0, false);
    Up(*parent, {10, 10});
    EXPECT_EQ(parent->Take(), (std::vector<std::string>{"overed", "pressed", "pressed"}));
}

TEST_F(ButtonTest, ADisabledButtonIgnoresInputAndRefusesPresses)
{
    button->DisableButton(true);
    EXPECT_TRUE(Shown(3) && !Shown(0) && !Shown(1) && !Shown(2));
    Move(*parent, {10, 10});
    Down(*parent, {10, 10});
    Up(*parent, {10, 10});
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateDisabled);
    EXPECT_TRUE(parent->Take().empty());
    // One refusal for the whole click: the press is refused once despite its two passes, and the
    // move and release are silent.
    EXPECT_EQ(sounds, std::vector<std::string>{"refused"});
    button->DisableButton(false);
    // The button goes to the normal state even though the last move was over it; the highlight
    // needs a new move.
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StateNormal);
    EXPECT_TRUE(Shown(0) && Shown(1));
}

TEST_F(ButtonTest, WithoutFadeTimeTheNewPictureShowsAtTheNextUpdate)
{
    Move(*parent, {10, 10});
    Down(*parent, {10, 10});
    button->Update();
    // The over picture (above) is gone, the pressed picture beneath shows fully.
    EXPECT_EQ(button->GetStateImage(1)->GetColor().a, 0);
    EXPECT_EQ(button->GetStateImage(2)->GetColor().a, 255);
}

TEST_F(ButtonTest, WithAlphaHitTestsTransparentPixelsAreNotPressed)
{
    // Four states of 4 x 4; in the normal picture only the left half is opaque.
    graphics::CImage image = textures.Image(16, 4);
    graphics::CTexture* texture = image.GetTexture();
    texture->CreateBuffer();
    // The pattern repeats every 4 pixels, so each state has the same shape: columns 0 and 1
    // opaque, 2 and 3 transparent. The colour is equal in both halves, so alpha alone decides.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            *texture->GetPixelPtr(x, y, -1) = x % 4 < 2 ? 0xFF102030u : 0x00102030u;
    boost::intrusive_ptr<CButtonWidget> shaped(new CButtonWidget(image, nullptr, "shaped", 0, 0));
    // Far from the fixture's own button at 0, 0, so that one cannot take the presses below.
    shaped->SetOffset(500, 500);
    parent->AddWidget(shaped);
    EXPECT_TRUE(shaped->IsContains({3, 1})); // the rectangle alone
    shaped->SetAlphaHitTest(true);
    // IsContains takes points relative to the button, while Down gets parent coordinates: {3, 1}
    // here is {503, 501} there.
    EXPECT_TRUE(shaped->IsContains({1, 1}));
    EXPECT_FALSE(shaped->IsContains({3, 1}));
    EXPECT_FALSE(shaped->IsContains({5, 1})); // outside the button
    Down(*parent, {503, 501});
    EXPECT_NE(shaped->GetButtonState(), CButtonWidget::StatePressed);
    Down(*parent, {501, 501});
    EXPECT_EQ(shaped->GetButtonState(), CButtonWidget::StatePressed);
}

TEST_F(ButtonTest, LoadedDisabledShowsTheDisabledPictureAndLabelColour)
{
    const core::CSettingsGroup& templates = docs.Load(R"(<GUITemplates>
        <button_template id="t" label_template="l" color_disabled="#255 10 20 30" sound_on_disabled_press="no"/>
        <label_template id="l"/></GUITemplates>)");
    boost::intrusive_ptr<CButtonWidget> loaded(new CButtonWidget());
    parent->AddWidget(loaded);
    loaded->Load(docs.Load(R"(<button_widget button_template="t" text="Go" disabled="true" width="50" height="20"/>)"),
                 templates);
    EXPECT_EQ(loaded->GetButtonState(), CButtonWidget::StateDisabled);
    // The lines below go through the label, so the test must stop if the template gave none.
    ASSERT_TRUE(loaded->GetLabel());
    EXPECT_EQ(loaded->GetText(), u"Go");
    // The colour comes from the button template, not from the label's, and keeps its four numbers
    // in the order written in the XML.
    EXPECT_EQ(loaded->GetLabel()->GetColor(), graphics::Color(255, 10, 20, 30));
}

TEST_F(LuaWindowFixture, LuaWidgetsGetInstanceTablesAndFallBackToTheirBase)
{
    // Each call of Counter.__CreateInstance makes a new global table and returns its name, so
    // every widget counts on its own. The press handler returns true just for x above 50, and the
    // action handler takes "pressed" alone.
    ASSERT_TRUE(lua.Run(R"(
        Counter = { made = 0 }
        function Counter.__CreateInstance()
            Counter.made = Counter.made + 1
            local name = "Counter_" .. Counter.made
            _G[name] = { presses = 0, actions = 0 }
            local t = _G[name]
            function t.OnMouseDown(w, p, button, keys, pass) t.presses = t.presses + 1 return p.X > 50 end
            function t.OnChildAction(w, action, child) t.actions = t.actions + 1 return action == "pressed" end
            return name
        end
        Plain = {}
        function Plain.__CreateInstance() return "" end
    )"));
    CSizedTextures textures;
    boost::intrusive_ptr<CRecordingParent> parent(new CRecordingParent);
    boost::intrusive_ptr<gui::CLuaWidget> first(new gui::CLuaWidget("first", 0, 0));
    boost::intrusive_ptr<gui::CLuaWidget> second(new gui::CLuaWidget("second", 0, 0));
    // The Lua state is set before the table, since SetOverloadTable calls __CreateInstance in it.
    // The loop order decides the names: first gets Counter_1, second Counter_2.
    for (const auto& w : {first, second}) {
        parent->AddWidget(w);
        w->SetSize(100, 100);
        w->SetLua("ui");
        w->SetOverloadTable("Counter");
    }
    EXPECT_EQ(first->GetOverloadTable(), "Counter_1");
    EXPECT_EQ(second->GetOverloadTable(), "Counter_2");
    // 80 x 20 in four states is a button of 20 x 20 at the widget's corner, so the press at {10,
    // 10} lands on it.
    boost::intrusive_ptr<CButtonWidget> button(new CButtonWidget(textures.Image(80, 20), nullptr, "b", 0, 0));
    first->AddWidget(button);

    // false from the handler: the children still see the press; true: they do not.
    EXPECT_TRUE(first->OnMouseDown({10, 10}, CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(button->GetButtonState(), CButtonWidget::StatePressed);
    // This release completes the button's click, which sends "pressed" to the table of the widget
    // that holds it.
    first->OnMouseUp({10, 10}, CBaseWidget::LeftButton, 0, false);
    first->OnMouseUp({10, 10}, CBaseWidget::LeftButton, 0, true);
    EXPECT_EQ(lua.Global("Counter_1.presses"), "1");
    EXPECT_EQ(lua.Global("Counter_2.presses"), "0");
    // Counter_2 does have a press handler, so 0 means that it was not looked up yet: handlers are
    // found when their event first arrives.
    EXPECT_EQ(second->GetHandlers().GetCached(gui::CLuaHandlers::EventMouseDown), 0);

    // "pressed" was taken by the table; other actions go on to the parent.
    EXPECT_EQ(lua.Global("Counter_1.actions"), "1");
    EXPECT_TRUE(parent->Take().empty());
    // The handler returns false for this action, so it is counted and then passed on to the
    // parent.
    first->OnChildAction("overed", button.get());
    EXPECT_EQ(parent->Take(), std::vector<std::string>{"overed"});

    // An empty instance name keeps the class table; a missing creator is reported and keeps the name.
    first->SetOverloadTable("Plain");
    EXPECT_EQ(first->GetOverloadTable(), "Plain");
    first->SetOverloadTable("Nobody");
    EXPECT_EQ(first->GetOverloadTable(), "Nobody");
    // Checked before the element is read. The count of one also shows that the earlier tables,
    // Plain included, caused no report.
    ASSERT_EQ(lua.reports.size(), 1u);
    EXPECT_EQ(lua.reports[0], "CallLuaFunction: error - can't find function Nobody.__CreateInstance.");
}

TEST_F(LuaWindowFixture, ImageBoxesSwallowMovesAndReportPresses)
{
    boost::intrusive_ptr<CRecordingParent> parent(new CRecordingParent);
    CSizedTextures textures;
    boost::intrusive_ptr<CButtonWidget> beneath(new CButtonWidget(textures.Image(400, 50), nullptr, "under", 0, 0));
    boost::intrusive_ptr<gui::CImageBoxWidget> box(new gui::CImageBoxWidget(textures.Image(60, 40), "box", 0, 0));
    parent->AddWidget(beneath);
    parent->AddWidget(box);
    // Both widgets start at 0, 0 and overlap, so the order is set openly: the box must be the
    // first to meet the pointer.
    parent->LayChildWidgetInFront(*box, *beneath);
    EXPECT_EQ(box->GetSize(), misc::Vector<float>(60, 40)); // its frame's size
    // Just the pointer pass is sent, as it is the one a widget in front can stop.
    parent->OnMouseMove({10, 10}, 0, false);
    EXPECT_EQ(beneath->GetButtonState(), CButtonWidget::StateNormal);
    parent->OnMouseDown({10, 10}, CBaseWidget::LeftButton, 0, false);
    EXPECT_EQ(beneath->GetButtonState(), CButtonWidget::StateNormal);
    // The single entry comes from the box. Had the move or press reached the button beneath, its
    // state above would have changed.
    EXPECT_EQ(parent->Take(), std::vector<std::string>{"on_mouse_down"});
    box->SetSize(90, 70);
    EXPECT_EQ(box->GetFrameImage().GetRect(), misc::Rect<float>(0, 0, 90, 70));
}

TEST_F(LuaWindowFixture, ToolbarsDragUnlessAChildTakesThePress)
{
    const core::CSettingsGroup& none = docs.Load("<GUITemplates/>");
    boost::intrusive_ptr<CRecordingParent> parent(new CRecordingParent);
    CSizedTextures textures;
    boost::intrusive_ptr<gui::CToolbarWidget> toolbar(new gui::CToolbarWidget());
    parent->AddWidget(toolbar);
    toolbar->Load(docs.Load(R"(<toolbar_widget/>)"), none);
    toolbar->SetSize(200, 40);
    toolbar->SetOffset(100, 100);
    // The tool is 20 x 20 at the toolbar's corner, so it covers 100 to 120 both ways in the
    // parent. The press at {150, 120} misses it and hits the bar.
    boost::intrusive_ptr<CButtonWidget> tool(new CButtonWidget(textures.Image(80, 20), nullptr, "tool", 0, 0));
    toolbar->AddWidget(tool);

    Down(*parent, {105, 105}); // on the tool
    EXPECT_FALSE(toolbar->IsDragging());
    Up(*parent, {105, 105});
    Down(*parent, {150, 120});
    EXPECT_TRUE(toolbar->IsDragging());
    // The pointer has moved by -1000 and +1000 since the press, and the offset of 100, 100 moves
    // by the same amount.
    Move(*parent, {-850, 1120}); // past the parent's edges: not stopped
    EXPECT_EQ(toolbar->GetOffset(), misc::Vector<float>(-900, 1100));
    Up(*parent, {-850, 1120});
    EXPECT_FALSE(toolbar->IsDragging());

    boost::intrusive_ptr<gui::CToolbarWidget> fixed(new gui::CToolbarWidget());
    fixed->Load(docs.Load(R"(<toolbar_widget draggable="false"/>)"), none);
    fixed->SetSize(50, 50);
    // The bar has no children here, so false means that the bar itself left the press alone.
    EXPECT_FALSE(fixed->OnMouseDown({10, 10}, CBaseWidget::LeftButton, 0, false));
}

TEST(ProgressBar, ValueIsClampedAndRevealsFromTheLeft)
{
    CSizedTextures textures;
    boost::intrusive_ptr<gui::CProgressBarWidget> bar(new gui::CProgressBarWidget("bar", 0, 0));
    bar->SetImages(textures.Image(200, 20), textures.Image(200, 20));
    bar->SetSize(200, 20);
    const struct {
        float set, stored, width;
    } cases[] = {{0.25f, 0.25f, 50}, {1.5f, 1, 200}, {-0.2f, 0, 0}};
    // One bar serves all cases: 0.25 of 200 is 50 wide, 1.5 is cut to 1 and fills it, and -0.2 is
    // raised to 0 and shows nothing.
    for (const auto& c : cases) {
        bar->SetValue(c.set);
        EXPECT_EQ(bar->GetValue(), c.stored);
        EXPECT_EQ(bar->GetProgress()->GetSize(), misc::Vector<float>(c.width, 20));
        // Never stretched: the image keeps the bar's full size and is cut by the widget.
        EXPECT_EQ(bar->GetProgress()->GetImage().GetRect(), misc::Rect<float>(0, 0, 200, 20));
    }
}

// A child that counts how often it is drawn.
class CCountingWidget : public gui::CWidget {
public:
    CCountingWidget() : CWidget("counted", 0, 0) { SetSize(10, 10); }
    // Counts and draws nothing. The method is const, which is why the counter is mutable.
    void DoDraw(graphics::CRenderer* renderer) const override { ++draws; }
    mutable int draws = 0;
};

struct LuaDrawTest : DrawFixture {
    // The widgets are locals of each test, so they are gone before this Lua state is destroyed.
    CRecordingLua lua;
};

TEST_F(LuaDrawTest, ADrawHandlerReturningTrueReplacesTheBaseDrawingUnlessItCallsBaseDoDraw)
{
    // The creator returns an empty name, so the widget uses Painter itself, and the scripts run
    // between frames change the very table the handler reads.
    ASSERT_TRUE(lua.Run("Painter = { skip = false, base = false, calls = 0 } "
                        "function Painter.__CreateInstance() return \"\" end "
                        "function Painter.DoDraw(w, r) Painter.calls = Painter.calls + 1 "
                        "  if Painter.base then w.BaseDoDraw(r) end return Painter.skip end"));
    boost::intrusive_ptr<gui::CLuaWidget> widget(new gui::CLuaWidget("painted", 0, 0));
    widget->SetSize(50, 50);
    widget->SetLua("ui");
    widget->SetOverloadTable("Painter");
    boost::intrusive_ptr<CCountingWidget> child(new CCountingWidget);
    widget->AddWidget(child);
    const struct {
        const char* setting;
        int childDraws;
    } cases[] = {
        {"Painter.skip = false Painter.base = false", 1},
        {"Painter.skip = true Painter.base = false", 0},
        {"Painter.skip = true Painter.base = true", 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(lua.Run(c.setting));
        // Reset for each case, so the count covers one frame.
        child->draws = 0;
        Frame([&] { widget->Draw(renderer.get()); });
        EXPECT_EQ(child->draws, c.childDraws) << c.setting;
    }
    // One call for each of the three frames. BaseDoDraw in the last case does not run the handler
    // again, or the count would be higher.
    EXPECT_EQ(lua.Global("Painter.calls"), "3");
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
}

// A window's draw handler runs before the window draws itself, and gets it read-only as a Lua widget's does:
// drawing does not change it.
TEST_F(LuaDrawTest, AWindowsDrawHandlerRunsFirstWithTheWindowReadOnly)
{
    // The handler stores its findings in Framed before it calls SetCanDrag, the call that is
    // refused, so they can be read after the frame.
    ASSERT_TRUE(lua.Run("Framed = { calls = 0 } "
                        "function Framed.DoDraw(w, r) Framed.calls = Framed.calls + 1 "
                        "  Framed.type = __get_typeex(w) Framed.drag = w.IsCanDrag() w.SetCanDrag(false) end"));
    boost::intrusive_ptr<gui::CWindow> window(new gui::CWindow());
    window->SetSize(50, 50);
    window->SetLua(lua::CLua::GetLua("ui"));
    // Framed has no __CreateInstance. A plain window takes the table as named, and the single
    // report expected below leaves no room for one about a creator.
    window->SetOverloadTable("Framed");
    boost::intrusive_ptr<CCountingWidget> child(new CCountingWidget);
    window->AddWidget(child);
    Frame([&] { window->Draw(renderer.get()); });
    EXPECT_EQ(lua.Global("Framed.calls"), "1");
    // The window still draws its children after a handler that returned nothing and had a call
    // refused.
    EXPECT_EQ(child->draws, 1);
    EXPECT_EQ(lua.Global("Framed.type"), "kx.gui.CWindow const");
    EXPECT_EQ(lua.Global("Framed.drag"), "true") << "const methods are there";
    // The one report is the refused SetCanDrag; reading IsCanDrag caused none.
    ASSERT_EQ(lua.reports.size(), 1u);
    EXPECT_NE(lua.reports[0].find("SetCanDrag const"), std::string::npos) << lua.reports[0];
    EXPECT_TRUE(window->IsCanDrag());
}

} // namespace
