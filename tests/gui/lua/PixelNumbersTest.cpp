// Sizes, offsets, insets, scales and rotations at the edges of what a script may give a window and a label that
// draws text: the pointer moves, presses and double-clicks over them and they draw, and no conversion to int
// overflows on the way (the sanitizer pass fails on one). What lies past the edges is refused with the script's
// line (lua.numbers).

#include "LuaWindowFixture.h"
#include "tests/gui/LabelFont.h"
#include "tests/gui/RenderFixture.h"

#include "gui/widgets/LabelWidget.h"
#include "script/bind/CallLua.h"

#include <string>

using namespace kx;
using namespace kx::test;

namespace {

struct PixelNumbers : DrawFixture {
    CRecordingLua lua;
    CLabelFont font;

    void TearDown() override
    {
        gui::CWidgetManager::Instance().Shutdown();
        DrawFixture::TearDown();
    }
};

TEST_F(PixelNumbers, TheEdgesOfTheIntRangeAreHitTestedAndDrawnWithoutOverflow)
{
    // Each case changes the window (w) and the label (l) through the script API; the numbers are the largest and
    // smallest it takes, whose sums and quotients leave the int range.
    ASSERT_TRUE(lua.Run(R"(
        local G, M = kx.gui, kx.misc
        local low, high = -2 ^ 31, 2 ^ 31 - 128
        Cases = {
          function(w, l) l.SetSize(high, high) l.SetInsets(G.FloatInsets(low, low, low, low)) end,
          function(w, l) l.SetSize(high, high) l.SetFontScale(0) end,
          function(w, l) w.SetOffset(high, low) l.SetOffset(high, high) l.SetSize(high, 1) end,
          function(w, l) w.SetSize(high, high) l.SetOffset(low, low) l.SetSize(low, high) end,
          function(w, l) l.SetRotation(M.FloatMatrix(2 ^ 30, 0, 0, 0, 1 / 2 ^ 30, 0, low, high, 1)) end,
          function(w, l) w.SetRotation(M.FloatMatrix(high, high, 0, high, high, 0, 0, 0, 1)) l.SetSize(high, high) end,
          function(w, l) l.SetRotation(M.FloatMatrix(0, 0, 0, 0, 0, 0, high, low, 1)) end,
        }
        function Apply(i, w, l) Cases[i](w, l) end
    )"));
    const int count = std::stoi(lua.Global("#Cases"));
    ASSERT_EQ(count, 7);
    const gui::CWidgetManager::IntVector points[] = {{0, 0}, {15, 25}, {399, 299}, {-5, 7}, {200, 150}};
    for (int i = 1; i <= count; ++i) {
        boost::intrusive_ptr<gui::CWindow> window(new gui::CWindow());
        window->SetSize(400, 300);
        boost::intrusive_ptr<gui::CLabelWidget> label(new gui::CLabelWidget(&font.font, u"AB AB\nBA", "label", 0, 0));
        label->SetSize(100, 40);
        window->AddWidget(label);
        gui::CWidgetManager& manager = gui::CWidgetManager::Instance();
        manager.SetMainWindow(window);
        manager.SwitchWindow();
        kxbind::CallLuaFunction<void>(lua, "Apply", i, window.get(), label.get());
        for (const auto& p : points) {
            manager.OnMouseMove(p, 0);
            manager.OnMouseDown(p, gui::CBaseWidget::LeftButton, 0);
            manager.OnMouseUp(p, gui::CBaseWidget::LeftButton, 0);
            manager.OnDoubleClick(p, 0);
        }
        label->GetPreferredSize();
        Frame([&] { window->Draw(renderer.get()); });
        // Numbers within the range are taken: a refusal would be reported here.
        EXPECT_TRUE(lua.reports.empty()) << "case " << i << ": " << lua.reports.front();
        manager.SetMainWindow(nullptr);
        manager.SwitchWindow();
    }
}

} // namespace
