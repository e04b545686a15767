// Numbers from content that once crashed or froze the toolkit: tiling steps beyond a float's exact integers,
// time-line lengths whose frame count overflows, and fade and check times beyond the int range. Each is cut or
// refused with a log line.

#include "gui/BaseWidget.h"
#include "gui/BaseWindow.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/CheckboxWidget.h"
#include "tests/gui/GuiXml.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using kx::gui::SnapToTileStep;

TEST(TileSteps, SnappingRoundsTheInnerAreaUpInOneStepWhateverTheNumbers)
{
    struct Case {
        int step;
        float size, expected;
    };
    // A 96-pixel texture: borders of 64. Sizes and steps beyond 2^24 have no exact float: one rounding still
    // gives the next multiple that a float holds, and a second snap is not needed for it to hold. Near 1e12 the
    // floats lie 65536 apart: the next multiple (999999995968) rounds back to the size itself.
    const Case cases[] = {
        {10, 100, 104},
        {10, 104, 104},
        {16777217, 100, 16777281.0f},
        {1, 3e9f, 3e9f},
        {16384, 1e9f, 1000013888.0f},
        {16384, 1e12f, 999999995904.0f},
        {7, 60, 71},
        {0, 123.5f, 123.5f},
        {-5, 100, 100},
    };
    for (const Case& c : cases) {
        float width = c.size, height = 100;
        SnapToTileStep({96, 96}, c.step, 0, width, height);
        EXPECT_EQ(width, c.expected) << "step " << c.step << " size " << c.size;
        EXPECT_EQ(height, 100);
    }
}

TEST(TileSteps, AStepBeyondATexturesSideIsRefusedWithALogLine)
{
    kx::test::CLogCapture log;
    kx::test::CXmlDocs docs;
    const auto& group = docs.Load(R"(<t a="16384" b="16777217" c="-3"/>)");
    int a = 0, b = 5, c = 5;
    EXPECT_TRUE(kx::gui::ReadTileStep(group, "a", a));
    EXPECT_TRUE(kx::gui::ReadTileStep(group, "b", b));
    EXPECT_TRUE(kx::gui::ReadTileStep(group, "c", c));
    EXPECT_EQ(a, 16384);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    EXPECT_TRUE(log.Contains("b=\"16777217\" is not within 0..16384: 0 (no tiling step) is taken instead"));
    EXPECT_TRUE(log.Contains("c=\"-3\" is not within 0..16384: 0 (no tiling step) is taken instead"));
}

// A number its widget cannot take is named with the window, the widget, the text and what the widget keeps.
TEST(WidgetNumbers, WordsAndFarPlacesAreNamedWithTheWidgetAndWhatItKeeps)
{
    kx::test::CLogCapture log;
    kx::test::CXmlDocs docs;
    const auto window = kx::test::LoadWindow(docs, R"(<window id="menu">
        <label_widget id="far" x="5000000" width="40" height="10"/>
        <label_widget id="wordy" width="wide" height="10" layer="top" color="red"/></window>)");
    const auto far = window->GetWidget("far");
    const auto wordy = window->GetWidget("wordy");
    ASSERT_TRUE(far && wordy);
    EXPECT_EQ(far->GetOffset().X, 1e6f);
    EXPECT_EQ(wordy->GetSize().Y, 10);
    for (const char* line :
         {"<label_widget id=\"far\"> in <window id=\"menu\">: x=\"5000000\" is not within "
          "-1000000..1000000: 1000000 is "
          "taken instead",
          "<label_widget id=\"wordy\"> in <window id=\"menu\">: width=\"wide\" is not a number: 0 is taken instead",
          "<label_widget id=\"wordy\"> in <window id=\"menu\">: layer=\"top\" is not a number: 0 is taken instead",
          "<label_widget id=\"wordy\"> in <window id=\"menu\">: color=\"red\" is not a colour"})
        EXPECT_EQ(log.Count(line), 1) << line << "\n" << log.Text();
}

TEST(TimeLineNumbers, FrameCountsAndFramesPerSecondAreCutWithALogLine)
{
    kx::test::RegisterTestWidgets();
    struct Case {
        const char* attributes;
        int frames, framesPerSecond;
        const char* logged;
    };
    const Case cases[] = {
        {R"(length="5" frames_per_second="10")", 50, 10, nullptr},
        {R"(length="2147483647" frames_per_second="2")", INT_MAX, 2,
         "time line length 2147483647 s at 2 frames per second is out of range"},
        {R"(length="-2147483647" frames_per_second="1000")", INT_MIN, 1000, "is out of range"},
        {R"(length="10" frames_per_second="100000000")", 10000, 1000, "frames_per_second=\"100000000\" is not within"},
    };
    for (const Case& c : cases) {
        kx::test::CLogCapture log;
        kx::test::CXmlDocs docs;
        boost::intrusive_ptr<kx::gui::CTimeLineWidget> line(new kx::gui::CTimeLineWidget);
        line->Load(docs.Load(std::string("<time_line_widget ") + c.attributes + "/>"), docs.Load("<GUITemplates/>"));
        EXPECT_EQ(line->GetTotalFrames(), c.frames) << c.attributes;
        EXPECT_EQ(line->GetFramesPerSecond(), c.framesPerSecond) << c.attributes;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.attributes << "\n" << log.Text();
        }
    }
}

TEST(FadeTimes, TimesBeyondTheIntRangeAreCutWithALogLine)
{
    kx::test::RegisterTestWidgets();
    kx::test::CLogCapture log;
    kx::test::CXmlDocs docs;
    const auto& templates = docs.Load(R"(<GUITemplates>
        <checkbox_template id="c" check_time="4294967296"/>
        <button_template id="b" image_fade_time="1e30"/></GUITemplates>)");
    boost::intrusive_ptr<kx::gui::CCheckboxWidget> box(new kx::gui::CCheckboxWidget());
    box->Load(docs.Load(R"(<checkbox_widget checkbox_template="c"/>)"), templates);
    boost::intrusive_ptr<kx::gui::CButtonWidget> button(new kx::gui::CButtonWidget());
    button->Load(docs.Load(R"(<button_widget button_template="b"/>)"), templates);
    EXPECT_TRUE(log.Contains("check_time=\"4294967296\" is not within")) << log.Text();
    EXPECT_TRUE(log.Contains("image_fade_time=\"1e30\" is not within")) << log.Text();
}

} // namespace
