// Window show and hide effects and the effect factory on an injected clock: the scale about the centre, the
// shadow and colour effects they attach, the draw widget that carries a hidden window away, and the drawing
// of the shadows on the recording device.

#include "EffectClock.h"

#include "core/misc/FloatMatrix.h"
#include "game/effects/DropEffect.h"
#include "game/effects/EffectRegistry.h"
#include "game/effects/GoUpEffect.h"
#include "game/effects/WindowChangeShadowEffect.h"
#include "game/effects/WindowHideEffect.h"
#include "game/effects/WindowShadowEffect.h"
#include "game/effects/WindowShowEffect.h"
#include "game/effects/WindowShowHideBaseEffect.h"
#include "game/widgets/DrawWindowWidget.h"
#include "gui/EffectFactory.h"
#include "gui/Window.h"
#include "tests/gui/RenderFixture.h"
#include "tests/support/core/LogCapture.h"

#include <cmath>

using namespace kx;
using gui::CBaseWidget;
using misc::Vector;

namespace {

// The show and hide groups sit one level deeper than the shadow group, so the tests need the
// lookup to work at both depths. Colours are written alpha first: "#128 0 0 0" is expected as
// Color(128, 0, 0, 0).
const char* const EffectsXml = R"(<?xml version="1.0"?>
<Effects>
  <group>
    <gui_effect id="show_window_effect" begin_scale="0.5 0.5" end_scale="1 1" time="300" shift_time="100"
                begin_color="#0 255 255 255"/>
    <gui_effect id="hide_window_effect" begin_scale="1 1" end_scale="0.5 0.5" time="200" shift_time="0"
                end_color="#0 255 255 255"/>
  </group>
  <gui_effect id="shadow_window_effect" shadow_color="#128 0 0 0" no_shadow_color="#0 0 0 0"/>
</Effects>)";

// Counts the live effects of type T or derived from it. Effects that are dead but still in the
// widget's list are left out, so the result does not depend on when the widget clears them away.
template <class T>
int CountEffects(const CBaseWidget& widget)
{
    int n = 0;
    for (const auto& e : widget.GetEffects())
        n += dynamic_cast<T*>(e.get()) != nullptr && !e->IsDead();
    return n;
}

// Compares all nine elements with a small tolerance, because the scaled matrices come out of float
// arithmetic.
bool Near(const misc::FloatMatrix& a, const misc::FloatMatrix& b)
{
    for (int i = 0; i < 9; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-5f)
            return false;
    return true;
}

struct WindowEffects : test::EffectClockFixture {
    boost::intrusive_ptr<gui::CBaseWindow> parent{new gui::CBaseWindow("parent")};
    // The fixture holds its own reference, so the window outlives its removal from the parent and
    // can be checked afterwards.
    boost::intrusive_ptr<gui::CWindow> window{new gui::CWindow()};
    // Not the identity, so an effect that overwrote the window's matrix instead of combining its
    // scale with it would be noticed.
    const misc::FloatMatrix rotated = misc::MatrixScale(2, 1);

    WindowEffects()
    {
        LoadSettings(EffectsXml);
        parent->SetSize(1024, 768);
        window->SetOffset(100, 200);
        window->SetSize(400, 300);
        window->SetRotation(rotated);
    }
    // One game frame.
    void Frame(double ms)
    {
        Step(ms);
        // Only the parent is updated: the update reaches both its child window and the draw
        // widgets it holds. A window not yet added to the parent has to be updated directly.
        parent->Update();
    }
};

} // namespace

TEST_F(WindowEffects, ShowGrowsAboutTheCentreAfterTheShiftAndLeavesASteadyShadow)
{
    // The names only take effect later: the show effect is created when the window is added to its
    // parent.
    window->SetEffects(u"show_window_effect", u"");
    parent->AddChildWindow(window);
    ASSERT_EQ(CountEffects<game::CWindowShowEffect>(*window), 1);
    EXPECT_TRUE(window->HasAnyFlag(CBaseWidget::FlagDisabled));
    EXPECT_EQ(window->GetColor(), graphics::Color(0, 255, 255, 255)) << "begin colour during the shift";
    EXPECT_EQ(CountEffects<game::CWindowChangeShadowEffect>(*window), 1);

    Frame(50); // inside the 100 ms shift: nothing moves yet
    EXPECT_EQ(window->GetOffset(), Vector<float>(100, 200));
    EXPECT_TRUE(Near(window->GetRotation(), rotated));

    // 50 + 200 - 100 of shift = 150 ms, half the motion, so the scale is 0.5 + 0.5 * 0.5 = 0.75.
    // To keep the centre in place the offset moves by half of the missing quarter, 0.125 of the
    // size: 50 and 37.5 pixels.
    Frame(200); // 150 ms into the 300 ms motion: scale 0.75
    EXPECT_EQ(window->GetOffset(), Vector<float>(100 + 0.125f * 400, 200 + 0.125f * 300));
    EXPECT_TRUE(Near(window->GetRotation(), rotated * misc::MatrixScale(0.75f, 0.75f)));
    EXPECT_EQ(window->GetColor().a, 127) << "half way back to the window's own colour";

    // 50 + 200 + 150 = 400 ms is exactly the shift plus the duration, so the end is reached
    // without any time to spare.
    Frame(150); // past the end
    EXPECT_EQ(window->GetOffset(), Vector<float>(100, 200));
    EXPECT_TRUE(Near(window->GetRotation(), rotated));
    EXPECT_FALSE(window->HasAnyFlag(CBaseWidget::FlagDisabled));
    EXPECT_EQ(window->GetColor(), graphics::Color(255, 255, 255, 255));
    EXPECT_EQ(CountEffects<game::CWindowShadowEffect>(*window), 1);
    EXPECT_EQ(CountEffects<game::CWindowChangeShadowEffect>(*window), 0) << "the fading shadow hands over and ends";
    // Borrows the pointer from the window's effect list without taking a reference, so it is good
    // only while the effect stays in that list.
    const auto* shadow = [&]() -> game::CWindowShadowEffect* {
        for (const auto& e : window->GetEffects())
            if (auto* s = dynamic_cast<game::CWindowShadowEffect*>(e.get()))
                return s;
        return nullptr;
    }();
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->GetShadowColor(), graphics::Color(128, 0, 0, 0));
}

TEST_F(WindowEffects, HideHandsTheWindowToADrawWidgetThatShrinksAndGoes)
{
    // Two shows in a row leave two steady shadows; the hide ends both.
    window->SetEffects(u"show_window_effect", u"hide_window_effect");
    parent->AddChildWindow(window);
    // Attached by hand on top of the show that adding the window has just started, so both run
    // side by side and each leaves its own shadow.
    window->AddEffect(game::CreateShowWindowEffect());
    Frame(1000);
    Frame(10);
    EXPECT_EQ(CountEffects<game::CWindowShadowEffect>(*window), 2);

    // The hide effect does its hand-over inside this call: the shadows have ended and the draw
    // widget is in the parent's list before any frame runs.
    parent->RemoveChildWindow();
    EXPECT_EQ(CountEffects<game::CWindowShadowEffect>(*window), 0);
    EXPECT_FALSE(parent->GetChildWindow());
    ASSERT_EQ(parent->GetWidgets().size(), 1u);
    auto* draw = dynamic_cast<game::CDrawWindowWidget*>(parent->GetWidgets().front().get());
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->GetWindow(), window.get());
    EXPECT_EQ(draw->GetOffset(), Vector<float>(100, 200));
    EXPECT_EQ(draw->GetSize(), Vector<float>(400, 300));
    // The position has moved to the draw widget. Were it kept in the window as well, the window
    // would be drawn offset twice.
    EXPECT_EQ(window->GetOffset(), Vector<float>(0, 0));
    EXPECT_TRUE(window->HasAnyFlag(CBaseWidget::FlagDisabled));

    Frame(100); // half of the 200 ms: scale 0.75 about the centre, colour half way to transparent
    EXPECT_EQ(draw->GetOffset(), Vector<float>(100 + 0.125f * 400, 200 + 0.125f * 300));
    // The draw widget's matrix holds the scale alone, without the window's own 2 by 1.
    EXPECT_TRUE(Near(draw->GetRotation(), misc::MatrixScale(0.75f, 0.75f)));
    EXPECT_EQ(draw->GetColor().a, 127);
    EXPECT_FALSE(draw->HasAnyFlag(CBaseWidget::FlagDead));

    Frame(100);
    EXPECT_TRUE(draw->HasAnyFlag(CBaseWidget::FlagDead));
    // The flagged widget is removed in the update after the one that ended it. The raw draw
    // pointer must not be used past this point.
    Frame(10);
    EXPECT_TRUE(parent->GetWidgets().empty()) << "the parent drops the draw widget and the window with it";
    // What remains is the fixture's reference, so neither the draw widget nor the effect still
    // holds the window.
    EXPECT_EQ(window->GetRefCount(), 1u);
}

TEST_F(WindowEffects, WithoutEffectGroupsTheBaseJumpsToItsEndAndTheHideRemovesAtOnce)
{
    // Takes away all three groups that the fixture loaded, so the effects find no scales, colours
    // or times.
    settings.RemoveChild(settings.GetChildRef("Effects"));
    boost::intrusive_ptr<game::CWindowShowHideBaseEffect> base(
        new game::CWindowShowHideBaseEffect(u"show_window_effect"));
    window->AddEffect(base);
    EXPECT_TRUE(window->HasAnyFlag(CBaseWidget::FlagDisabled));
    // The window is not in the parent yet, so Frame would not reach it. A step of 0 ms is enough,
    // as an effect without a group has no duration.
    Step(0);
    window->Update();
    EXPECT_TRUE(base->IsDead());
    EXPECT_FALSE(window->HasAnyFlag(CBaseWidget::FlagDisabled));
    EXPECT_EQ(window->GetOffset(), Vector<float>(100, 200));

    parent->AddChildWindow(window);
    // The draw widget is made even without a group; only its life is short. The first frame of 0
    // ms ends it and the second lets the parent drop it.
    window->AddEffect(game::CreateHideWindowEffect());
    ASSERT_EQ(parent->GetWidgets().size(), 1u);
    Frame(0);
    Frame(0);
    EXPECT_TRUE(parent->GetWidgets().empty()) << "no group: the window goes at once, as with no effect";

    // On a widget that is no window the hide only disables it.
    boost::intrusive_ptr<gui::CWidget> plain(new gui::CWidget("plain", 0, 0));
    plain->AddEffect(game::CreateHideWindowEffect());
    EXPECT_TRUE(plain->HasAnyFlag(CBaseWidget::FlagDisabled));
}

TEST(EffectFactory, CreatesTheGameEffectsByExactNameAndLogsUnknownOnes)
{
    game::RegisterGameEffects(); // again: the static registration keeps its creators
    gui::CEffectFactory& factory = gui::CEffectFactory::Instance();
    // Create returns an owning pointer, and this temporary lives to the end of the full
    // expression, so the casts on its get() below look at a live object.
    const auto made = [&](const char16_t* name) { return factory.Create(name); };
    EXPECT_TRUE(dynamic_cast<game::CWindowShowEffect*>(made(u"show_window_effect").get()));
    EXPECT_TRUE(dynamic_cast<game::CWindowHideEffect*>(made(u"hide_window_effect").get()));
    EXPECT_TRUE(dynamic_cast<game::CDropEffect*>(made(u"drop_window_effect").get()));
    EXPECT_TRUE(dynamic_cast<game::CGoUpEffect*>(made(u"go_up_window_effect").get()));
    // A taken name is refused and the first creator stays. The creator offered here makes a plain
    // CEffect, so the cast in the next check would fail if it had replaced the old one.
    EXPECT_FALSE(factory.Register(u"show_window_effect", [] { return new gui::CEffect(); }));
    EXPECT_TRUE(dynamic_cast<game::CWindowShowEffect*>(made(u"show_window_effect").get()));

    EXPECT_FALSE(factory.IsRegistered(u"Show_Window_Effect"));
    // The capture has to exist before the failing Create, whose message it is to record.
    test::CLogCapture log;
    EXPECT_FALSE(made(u"Show_Window_Effect"));
    EXPECT_TRUE(log.Contains("effect \"Show_Window_Effect\" is not registered"));

    // A window naming an unknown effect opens without one.
    boost::intrusive_ptr<gui::CBaseWindow> parent(new gui::CBaseWindow("p"));
    boost::intrusive_ptr<gui::CWindow> window(new gui::CWindow());
    window->SetEffects(u"spin_window_effect", u"");
    parent->AddChildWindow(window);
    EXPECT_TRUE(window->GetEffects().empty());
}

// The shadows on the recording device: a full-screen quad (pixel centres at half pixels) in the shadow colour before
// the window's own drawing, whatever the window's matrix; none during the shift; the final colour after the end.
struct ShadowDrawing : test::DrawFixture {
    // The clock comes before the manager because the manager reads it through the lambda: members
    // are built in this order and destroyed in reverse.
    double clock = 0;
    core::CTimeManager manager{[this] { return clock; }};
    void Step(double ms)
    {
        clock += ms;
        manager.Update();
    }
    // Gives one string per draw call: the first vertex's colour in hex, alpha first, then the
    // bounding box of all its vertices. A draw without vertices would show the colour 0.
    std::vector<std::string> Fills() const
    {
        std::vector<std::string> out;
        for (const auto& d : api->Device()->draws) {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (uint32_t i = 0; i < d.vertexCount; ++i) {
                const auto& v = d.Vertex(i);
                x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
            }
            char line[96];
            std::snprintf(line, sizeof line, "%08X %g,%g..%g,%g", d.vertexCount ? d.Vertex(0).diffuse : 0, x0, y0, x1,
                          y1);
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(ShadowDrawing, ChangeShadowWaitsThenBlendsOverTheWholeScreen)
{
    Step(20);
    boost::intrusive_ptr<gui::CWidget> widget(new gui::CWidget("w", 0, 0));
    // The offset and the half scale are there to be ignored: a quad drawn through the widget's
    // matrix would not cover the screen.
    widget->SetOffset(300, 200);
    widget->SetRotation(misc::MatrixScale(0.5f, 0.5f));
    boost::intrusive_ptr<game::CWindowChangeShadowEffect> effect(new game::CWindowChangeShadowEffect(
        graphics::Color(0, 0, 0, 0), graphics::Color(200, 0, 0, 0), 100, 50, false));
    widget->AddEffect(effect);

    // Drawn without moving the clock since the effect was attached, so it is still at the start of
    // its 50 ms shift.
    Frame([&] { widget->Draw(renderer.get()); });
    EXPECT_TRUE(Fills().empty()) << "nothing during the shift";

    // 100 ms less the 50 of shift is half of the 100 ms blend, so the alpha is half of 200: 100,
    // or 64 in hex.
    Step(100); // half way through
    Frame([&] { widget->Draw(renderer.get()); });
    ASSERT_EQ(Fills().size(), 1u);
    EXPECT_EQ(Fills()[0], "64000000 -0.5,-0.5..1023.5,767.5");

    // Step moves the clock alone. The widget is not updated, so the effect is still alive and has
    // to hold the colour at its end value, 200 or C8 in hex, although the time is far past it.
    Step(500); // after the end, before the update that ends it: the final colour
    Frame([&] { widget->Draw(renderer.get()); });
    ASSERT_EQ(Fills().size(), 1u);
    EXPECT_EQ(Fills()[0], "C8000000 -0.5,-0.5..1023.5,767.5");

    // This update ends the effect, and no steady shadow takes over here, so the next frame draws
    // nothing.
    widget->Update();
    EXPECT_TRUE(effect->IsDead());
    Frame([&] { widget->Draw(renderer.get()); });
    EXPECT_TRUE(Fills().empty());

    // The steady shadow needs neither a step nor an update: it fills the screen from the first
    // drawing, with alpha 128, or 80 in hex.
    widget->AddEffect(new game::CWindowShadowEffect(graphics::Color(128, 0, 0, 0)));
    Frame([&] { widget->Draw(renderer.get()); });
    ASSERT_EQ(Fills().size(), 1u);
    EXPECT_EQ(Fills()[0], "80000000 -0.5,-0.5..1023.5,767.5");
}
