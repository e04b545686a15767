// The editor widgets as scripts see them: a script fills a time line with bars and key points, assigns a
// span and reads the selection; another drives the transformation frame's pivot and flags.

#include "bindings/gui/GuiBinder.h"
#include "bindings/misc/MiscBinder.h"
#include "core/diag/MessageBox.h"
#include "gui/WidgetFactory.h"
#include "gui/editor/AnimationBarWidget.h"
#include "gui/editor/KeyPointWidget.h"
#include "gui/editor/TimeLineWidget.h"
#include "gui/editor/TransformationWidget.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"
#include "tests/gui/EditorFixture.h"
#include "tests/gui/GuiXml.h"
#include "tests/support/script/ReportingLua.h"

#include <memory>
#include <string>

namespace {

using kx::gui::CTimeLineWidget;
using kx::gui::CTransformationWidget;

// Fixture for the tests below: one Lua state with the misc and gui bindings, and the XML documents
// the time lines load from. Scripts are defined with Run and then called by name through
// CallLuaFunction, so several calls in a test work on the same globals. What a script does wrong
// lands in lua->reports, which the tests read instead of failing at the call.
struct EditorBinding : kx::test::EditorFixture {
    std::unique_ptr<kx::test::CReportingLua> lua;
    kx::test::CXmlDocs docs;

    // The base fixture comes up first and the Lua state last, because the scripts create and reach
    // widgets through it. Both binders are needed: the scripts take vectors, rectangles and
    // locations from kx.misc and the widget classes from kx.gui.
    void SetUp() override
    {
        EditorFixture::SetUp();
        kx::diag::Supress(true);
        kx::test::RegisterTestWidgets();
        lua = std::make_unique<kx::test::CReportingLua>("editor");
        kx::bindings::BindMisc(*lua);
        kx::bindings::BindGui(*lua);
    }
    // Makes a fresh time line from the shared small XML and an empty template set, and hands it
    // over in a counted pointer. The caller must keep that pointer while a script works on the raw
    // one from get().
    boost::intrusive_ptr<CTimeLineWidget> SmallTimeLine()
    {
        boost::intrusive_ptr<CTimeLineWidget> line(new CTimeLineWidget);
        line->Load(docs.Load(kx::test::SmallTimeLineXml), docs.Load("<GUITemplates/>"));
        return line;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The Lua state goes first because script globals may still hold
        // widgets, as those of the last test do; they have to be released before the base fixture
        // is taken down.
        lua.reset();
        kx::diag::Supress(false);
        EditorFixture::TearDown();
    }
};

// Builds one bar with three key points from a script, then reads it back both through further
// script calls and directly in C++. The later functions rely on Fill having run first, since they
// look the bar up by its user data 7.
TEST_F(EditorBinding, AScriptFillsTheTimeLine)
{
    const boost::intrusive_ptr<CTimeLineWidget> line = SmallTimeLine();
    // The key points go in as 10, 30, 20, out of order on purpose, with twice the frame as user
    // data. The point at 10 is locked before SetFrame(3) is tried on it, so the move must have no
    // effect.
    ASSERT_TRUE(lua->Run(R"(
        function Fill(line)
          local bar = line.AddAnimationBar('position', 7)
          for _, f in ipairs({10, 30, 20}) do bar.InsertKeyPoint(f, false, f * 2) end
          bar.GetKeyPointByFrame(10).SetLock(true)
          bar.GetKeyPointByFrame(10).SetFrame(3, false)
          line.SetCurrentFrame(line.TimeToFrame(2000), false)
          return line.EnumAnimationBars() * 1000 + bar.EnumKeyPoints() * 100 + bar.GetNearestKeyPointByFrame(25).GetFrame()
        end
        function Frames(line) return line.GetAnimationBarByUserData(7).GetKeyPointByFrame(10).GetFrame() end
        -- Look-ups on a read-only time line give read-only parts; an unknown user data gives nil.
        function Kinds(line)
          return table.concat({ __get_typeex(line.GetAnimationBarByUserData(7)),
            __get_typeex(__const(line).GetAnimationBarByUserData(7)),
            __get_typeex(__const(line).GetAnimationBarByUserData(7).GetKeyPointByFrame(20)),
            tostring(line.GetAnimationBarByUserData(8)) }, ' ')
        end
        function Walk(line)
          local text = ''
          local bars = line.GetAnimationBars()
          while not bars.IsEnd() do
            local bar = bars.Get().first
            local keys = bar.GetKeyPoints()
            while not keys.IsEnd() do text = text .. keys.Get().GetFrame() .. ' ' keys.Next() end
            local spans = bar.GetAnimations()
            while not spans.IsEnd() do
              local span = spans.Get()
              text = text .. span.GetLeft().GetFrame() .. '-' .. span.GetRight().GetFrame() .. ' '
              spans.Next()
            end
            bars.Next()
          end
          return text
        end)"));
    // The sum packs three answers: 1 bar * 1000 + 3 key points * 100 + nearest frame 20 = 1320.
    // Frame 25 lies as far from 20 as from 30, so this also pins the tie to the lower frame.
    EXPECT_EQ(kxbind::CallLuaFunction<int>(*lua, "Fill", line.get()), 1320);
    // Fill passed time 2000 through TimeToFrame, which gives frame 20 on this time line.
    EXPECT_EQ(line->GetCurrentFrame(), 20);
    EXPECT_EQ(kxbind::CallLuaFunction<int>(*lua, "Frames", line.get()), 10) << "the locked key point stays";
    // Key points come out sorted by frame whatever the order of insertion, and three of them make
    // two spans, each running between neighbours: 10-20 and 20-30.
    EXPECT_EQ(kxbind::CallLuaFunction<std::string>(*lua, "Walk", line.get()), "10 20 30 10-20 20-30 ");
    // The first entry is looked up on the writable time line, the next two through __const. The
    // const carries on from the line to the bar and from the bar to its key point.
    EXPECT_EQ(kxbind::CallLuaFunction<std::string>(*lua, "Kinds", line.get()),
              "kx.gui.CTimeLineWidget.CAnimationBarWidget kx.gui.CTimeLineWidget.CAnimationBarWidget const "
              "kx.gui.CTimeLineWidget.CKeyPointWidget const nil");
    const auto& bar = *line->GetAnimationBars().front().first;
    // The third argument of InsertKeyPoint is the user data: the script gave 20 * 2 = 40 for this
    // point.
    EXPECT_EQ(bar.GetKeyPointByFrame(20)->GetUserData(), 40);
}

// Captions and state images are the engine's strings: a Lua string and each bound string class are taken,
// other values get the no-match report that names the declared type.
TEST_F(EditorBinding, TheTimeLinesTextsTakeEveryKindOfString)
{
    const boost::intrusive_ptr<CTimeLineWidget> line = SmallTimeLine();
    // Captions runs through four kinds of string and uses each twice, as a bar's caption and as a
    // state image's name. The loop index is also the bar's user data and the key point's frame, so
    // Bases and WrongImage can find the first bar and its point under 1.
    ASSERT_TRUE(lua->Run(R"(
        function Captions(line)
          local kinds = { 'plain', std.string('narrow'), std.wstring('wide'), kx.StringA88('fixed') }
          for i, caption in ipairs(kinds) do
            local bar = line.AddAnimationBar(caption, i)
            bar.InsertKeyPoint(i, false, 0)
            bar.GetKeyPointByFrame(i).AddStateImage(1, kinds[i])
          end
          local text, bars = '', line.GetAnimationBars()
          while not bars.IsEnd() do text = text .. bars.Get().second.GetText() .. ' ' bars.Next() end
          return text
        end
        -- The parts are declared without a base: the rows of a widget are not theirs.
        function Bases(line)
          local bar = line.GetAnimationBarByUserData(1)
          local key = bar.GetKeyPointByFrame(1)
          return tostring(bar.SetOffset) .. ' ' .. tostring(key.GetSize) .. ' ' .. tostring(key.IsSelected())
        end
        function Wrong(line) return line.AddAnimationBar(5, 1) end
        function WrongImage(line) return line.GetAnimationBarByUserData(1).GetKeyPointByFrame(1).AddStateImage(1, {}) end)"));
    EXPECT_EQ(kxbind::CallLuaFunction<std::string>(*lua, "Captions", line.get()), "plain narrow wide fixed ");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(lua->reports.empty()) << lua->reports.front();
    EXPECT_EQ(line->EnumAnimationBars(), 4);
    // A name a part lacks reads as nil and leaves a report, but does not stop the script: the two
    // missing names give nil and the call to IsSelected after them still answers false.
    EXPECT_EQ(kxbind::CallLuaFunction<std::string>(*lua, "Bases", line.get()), "nil nil false");
    // An assertion that ends the test, because the next lines index both reports.
    ASSERT_EQ(lua->reports.size(), 2u);
    EXPECT_NE(lua->reports[0].find("unknown symbol SetOffset"), std::string::npos) << lua->reports[0];
    EXPECT_NE(lua->reports[1].find("unknown symbol GetSize"), std::string::npos) << lua->reports[1];
    // Reports pile up over calls, so the two from Bases are dropped before the refused calls are
    // counted.
    lua->reports.clear();
    // The number 5 is not taken as a caption, though plain Lua turns numbers into strings readily,
    // and a table is not taken as an image name. Each call leaves one report, in the order of the
    // calls.
    kxbind::CallLuaFunction<void>(*lua, "Wrong", line.get());
    kxbind::CallLuaFunction<void>(*lua, "WrongImage", line.get());
    ASSERT_EQ(lua->reports.size(), 2u);
    // The candidate line shows the declared C++ types, which differ: a caption is a wide string, a
    // state image's name a narrow one.
    EXPECT_NE(lua->reports[0].find("candidates are:\nAddAnimationBar(std::wstring const&, int)\n"), std::string::npos)
        << lua->reports[0];
    EXPECT_NE(lua->reports[1].find("candidates are:\nAddStateImage(int, std::string const&)\n"), std::string::npos)
        << lua->reports[1];
    // Still the four bars from Captions: the refused AddAnimationBar added none.
    EXPECT_EQ(line->EnumAnimationBars(), 4);
}

// A script may send an action up with any widget: one whose id names a part of the time line (a bar, a key point, a
// span) while its class is another is refused with the script's line, never read as that part, and changes nothing.
TEST_F(EditorBinding, AWidgetOfAnotherClassSentAsATimeLinePartIsRefused)
{
    const boost::intrusive_ptr<CTimeLineWidget> line = SmallTimeLine();
    // ToLine sends the action to the time line itself, ToBar to the bar found among its children.
    // Both make a sender that carries the id of a real part but is a plain widget or a label, so
    // only a check of the class can tell it apart.
    ASSERT_TRUE(lua->Run(R"(
        function Fill(line)
          local bar = line.AddAnimationBar('position', 7)
          bar.InsertKeyPoint(10, false, 0)
          line.SetCurrentFrame(3, false)
        end
        function ToLine(line, action, id) line.OnChildAction(action, kx.gui.CWidget(id, 0, 0)) end
        -- The bar is reached as the widget it is among the time line's children.
        function ToBar(line, action, id)
          line.GetWidget('animation_bar', true).get().OnChildAction(action, kx.gui.CLabelWidget(nil, 'x', id, 0, 0))
        end)"));
    kxbind::CallLuaFunction<void>(*lua, "Fill", line.get());
    const auto& bar = *line->GetAnimationBars().front().first;
    // Gives the selection a known state before the calls, so that a change by any of them would
    // show at the end.
    bar.GetKeyPointByFrame(10)->SetSelected(true, false);
    // One refused call: the script function to run, the action and sender id passed to it, and the
    // report expected without its closing line about the caller.
    struct Row {
        const char* function;
        const char* action;
        const char* id;
        const char* refusal;
    };
    // The sender's class is reported by its script name. The wanted class is too in the first
    // three rows, while CSelectable, wanted for a span, appears under its C++ name.
    const Row rows[] = {
        {"ToLine", "key_point_selected", "animation_bar",
         "CTimeLineWidget.OnChildAction: the sender \"animation_bar\" is a kx.gui.CWidget, not a "
         "kx.gui.CTimeLineWidget.CAnimationBarWidget.\n"},
        {"ToLine", "animation_selected", "animation_bar",
         "CTimeLineWidget.OnChildAction: the sender \"animation_bar\" is a kx.gui.CWidget, not a "
         "kx.gui.CTimeLineWidget.CAnimationBarWidget.\n"},
        {"ToBar", "selected", "keypoint",
         "CAnimationBarWidget.OnChildAction: the sender \"keypoint\" is a kx.gui.CLabelWidget, not a "
         "kx.gui.CTimeLineWidget.CKeyPointWidget.\n"},
        {"ToBar", "selected", "animation",
         "CAnimationBarWidget.OnChildAction: the sender \"animation\" is a kx.gui.CLabelWidget, not a "
         "kx::gui::CTimeLineWidget::CSelectable.\n"},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so exactly one report must come from this call and reports[0]
        // belongs to it.
        lua->reports.clear();
        kxbind::CallLuaFunction<void>(*lua, row.function, line.get(), row.action, row.id);
        ASSERT_EQ(lua->reports.size(), 1u) << row.function << " " << row.action;
        // The 7 and 10 count lines within the script text above, where the empty line after the
        // opening bracket is the first. Adding or removing a script line before either call shifts
        // them. That empty first line is also why Lua names the chunk [string "..."].
        EXPECT_EQ(lua->reports[0], std::string(row.refusal) + "Called from [string \"...\"]:" +
                                       (std::string(row.function) == "ToLine" ? "7" : "10") + ".\n");
    }
    // Refused, the calls changed nothing: the selection and the current frame are as they were.
    EXPECT_TRUE(bar.GetKeyPointByFrame(10)->IsSelected());
    // Frame 3 was set in Fill and differs from the key point's frame 10, so a jump to that point
    // would be noticed.
    EXPECT_EQ(line->GetCurrentFrame(), 3);
}

// A walk a script keeps over the bars or key points outlives a clear of the time line or its bar: it walks the
// entries as they were, which it holds.
TEST_F(EditorBinding, AKeptWalkOutlivesAClearedTimeLine)
{
    const boost::intrusive_ptr<CTimeLineWidget> line = SmallTimeLine();
    // Both walks are taken before anything is cleared, then the bar is emptied and after it the
    // time line. The bar's walk still yields its caption and ends after one step, and the key
    // point walk still yields 10 and 20.
    ASSERT_TRUE(lua->Run(R"(
        function Walk(line)
          local bar = line.AddAnimationBar('position', 7)
          bar.InsertKeyPoint(10, false, 0)
          bar.InsertKeyPoint(20, false, 0)
          local bars, keys = line.GetAnimationBars(), bar.GetKeyPoints()
          bar.Clear()
          line.Clear()
          local text = bars.Get().second.GetText() .. ' '
          while not keys.IsEnd() do text = text .. keys.Get().GetFrame() .. ' ' keys.Next() end
          bars.Next()
          return text .. tostring(bars.IsEnd())
        end)"));
    EXPECT_EQ(kxbind::CallLuaFunction<std::string>(*lua, "Walk", line.get()), "position 10 20 true");
    // The time line really is empty, so the text above came from the entries the walk holds.
    EXPECT_EQ(line->EnumAnimationBars(), 0);
    EXPECT_TRUE(lua->reports.empty()) << lua->reports.front();
}

// The flags are read from the class table as T.FlagCanResize and the like, so this also covers the
// constants bound on the class.
TEST_F(EditorBinding, AScriptDrivesTheFramesPivotAndFlags)
{
    boost::intrusive_ptr<CTransformationWidget> frame(new CTransformationWidget);
    ASSERT_TRUE(lua->Run(R"(
        function Drive(frame)
          local T = kx.gui.CTransformationWidget
          frame.SetTransformFlags(T.FlagCanResize + T.FlagMaintainRatio)
          frame.Move(kx.misc.FloatVector(10, 5))
          return frame.GetTransformFlags() * 100 + frame.GetDragType() * 10 + frame.GetPivot().X
        end)"));
    // The result packs three readings: flags 9 * 100 + drag type 0 * 10 + pivot X 10 = 910. The
    // pivot has followed Move by (10, 5), and no drag is under way.
    EXPECT_EQ(kxbind::CallLuaFunction<int>(*lua, "Drive", frame.get()), 910);
}

// The walk uses the First/Next pair: each call fills the location passed in and returns whether
// there was one, so the script reuses a single object and stops at the first false.
TEST_F(EditorBinding, AScriptSetsTheFramesLocationAndWalksItsCarriedLocations)
{
    boost::intrusive_ptr<CTransformationWidget> frame(new CTransformationWidget);
    ASSERT_TRUE(lua->Run(R"(
        function Carry(frame)
          local box = kx.misc.Location(kx.misc.Poly4FromRect(kx.misc.FloatRect(0, 0, 100, 50)))
          frame.SetLocation(box)
          frame.AddTransformingLocation(kx.misc.Location(kx.misc.Poly4FromRect(kx.misc.FloatRect(10, 10, 20, 20))))
          frame.AddTransformingLocation(box)
          local walked, each = 0, kx.misc.Location()
          local more = frame.GetFirstTransformingLocation(each)
          while more do
            walked = walked + 1
            more = frame.GetNextTransformingLocation(each)
          end
          return walked * 1000 + frame.GetLocation().GetPoly().Point(2).X
        end)"));
    // Two carried locations * 1000 + 100, the X of the frame's own corner at the right edge of its
    // 100 wide box = 2100. Carrying a location equal to the frame's own still counts, and adding
    // locations leaves the frame's own unchanged.
    EXPECT_EQ(kxbind::CallLuaFunction<int>(*lua, "Carry", frame.get()), 2100);
}

} // namespace

// A script keeps a bar, a bar of a walk or the scale strip after their time line is gone: what it then asks of them
// acts on their own parts alone and never reads the freed time line (before, a key point inserted read its look from
// it, and an update or a press its frames).
TEST_F(EditorBinding, PartsAScriptKeepsOutliveTheirTimeLine)
{
    // Keep stores the parts in globals, without local, so they stay reachable after it returns and
    // Use can take them up in a later call. The widget is the bar again, this time reached as a
    // child by its id.
    ASSERT_TRUE(lua->Run(R"(
        function Keep(line)
          kept = line.AddAnimationBar('position', 7)
          walk = line.GetAnimationBars()
          widget = line.GetWidget('animation_bar', true).get()
          scale = line.GetWidget('scale_bar', true).get()
        end
        function Use()
          kept.InsertKeyPoint(10, false, 0)
          kept.InsertKeyPoint(20, true, 0)
          widget.OnChildAction('selected', widget.GetWidget('keypoint', true).get())
          widget.Update()
          local bar = walk.Get().first
          bar.RemoveKeyPoint(bar.GetKeyPointByFrame(10))
          scale.Update()
          scale.OnMouseDown(kx.misc.IntVector(5, 5), 0, 0, true)
          local frames = kept.EnumKeyPoints()
          kept.Clear()
          return frames .. ' ' .. kept.EnumKeyPoints()
        end)"));
    {
        // The inner block ends the test's hold on the time line before Use runs. Moving the call
        // to Use inside it would leave the time line alive and test nothing.
        const boost::intrusive_ptr<CTimeLineWidget> line = SmallTimeLine();
        kxbind::CallLuaFunction<void>(*lua, "Keep", line.get());
    }
    // Two key points are inserted and the one at 10 is removed through the kept walk, which leaves
    // 1; Clear then leaves 0. That the removal shows in the count of kept proves that the walk and
    // kept mean the same bar.
    EXPECT_EQ(kxbind::CallLuaFunction<std::string>(*lua, "Use"), "1 0");
    EXPECT_TRUE(lua->reports.empty()) << lua->reports.front();
}
