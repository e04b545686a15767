// Drawing through the renderer on the recording device: each widget draws inside its own pushed state with its
// transform, colour and clip applied; children back to front; the debug outline; the replay indicators.

#include "GuiProbes.h"
#include "RenderFixture.h"

#include "core/settings/Settings.h"
#include "graphics/Renderer.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/device/RenderStateStack.h"
#include "gui/Effect.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "tests/support/RecordingGraphicsApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kx;
using namespace kx::test;
using graphics::Color;
using misc::Rect;
using misc::Vector;

namespace {

// What a widget saw of the renderer when it drew.
struct Seen {
    std::string id;
    misc::FloatMatrix matrix;
    Color color;
    // Stays false both when no clip region is set and when the region is empty; clipBounds then
    // stays all zero.
    bool clipped;
    Rect<float> clipBounds;
};

// Notes the renderer's state at the moment its turn to draw comes. The note is taken before the
// base class draws, so the order of the notes is the order in which the widgets were reached.
class CDrawProbe : public gui::CWidget {
public:
    CDrawProbe(std::vector<Seen>& seen, const char* id) : CWidget(id, 0, 0), m_seen(seen) {}
    void DoDraw(graphics::CRenderer* r) const override
    {
        Seen s{GetId().c_str(), r->GetMatrix(), r->GetColor(), false, {}};
        if (const misc::ConvexPoly* clip = r->GetStateStack().GetClipRegion(); clip && !clip->Empty()) {
            s.clipped = true;
            // The box starts inside out, so the first point replaces all four limits. A clip with
            // corners at (10, 20) and (110, 70) ends as x0 = 10, x1 = 110, y0 = 20, y1 = 70, which
            // is stored as a width of 100 and a height of 50.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (int i = 0; i < clip->Count(); ++i) {
                x0 = std::min(x0, clip->Points[i].X), x1 = std::max(x1, clip->Points[i].X);
                y0 = std::min(y0, clip->Points[i].Y), y1 = std::max(y1, clip->Points[i].Y);
            }
            s.clipBounds = {x0, y0, x1 - x0, y1 - y0};
        }
        m_seen.push_back(s);
        CWidget::DoDraw(r);
    }

private:
    // A reference to the test's own vector, which has to outlive the widget. The tests declare the
    // vector before the window for this reason.
    std::vector<Seen>& m_seen;
};

// Logs the calls made before and after a widget's drawing and passes both on to the base class,
// whose result decides what happens next.
class CDrawEffect : public gui::CEffect {
public:
    explicit CDrawEffect(std::vector<std::string>& calls) : m_calls(calls) {}
    bool PreDrawWidget(const CBaseWidget& w, graphics::CRenderer* r) override
    {
        // The origin is taken through the renderer's current matrix, so the log shows whether the
        // widget's transform was already applied when the effect was called.
        const Vector<float> origin = r->GetMatrix().TransformPoint({0, 0});
        m_calls.push_back(Fmt("pre %s at %g,%g", w.GetId().c_str(), origin.X, origin.Y));
        return CEffect::PreDrawWidget(w, r);
    }
    bool PostDrawWidget(const CBaseWidget& w, graphics::CRenderer* r) override
    {
        m_calls.push_back(Fmt("post %s", w.GetId().c_str()));
        return CEffect::PostDrawWidget(w, r);
    }

private:
    std::vector<std::string>& m_calls;
};

// The rectangle gives the offset within the parent and the size. A probe with a higher layer is
// drawn later, and so in front of its siblings.
boost::intrusive_ptr<CDrawProbe> AddDrawProbe(CBaseWidget& parent, std::vector<Seen>& seen, const char* id,
                                              Rect<float> r, int layer)
{
    boost::intrusive_ptr<CDrawProbe> w(new CDrawProbe(seen, id));
    w->SetOffset(r.X, r.Y);
    w->SetSize(r.Width, r.Height);
    w->SetLayer(layer);
    parent.AddWidget(w);
    return w;
}

} // namespace

using WidgetDraw = DrawFixture;

TEST_F(WidgetDraw, EachWidgetDrawsInItsOwnStateWithTransformColourAndClip)
{
    // Both lists are declared before the window, so they are destroyed after the probes and the
    // effect that write to them.
    std::vector<Seen> seen;
    std::vector<std::string> effectCalls;
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow("win"));
    auto panel = AddDrawProbe(*window, seen, "panel", {10.7f, 20.2f, 100, 50}, 1);
    panel->SetColor(Color(128, 255, 255, 255));
    panel->AddFlags(CBaseWidget::FlagClipDraw);
    auto button = AddDrawProbe(*panel, seen, "button", {5, 5, 10, 10}, 2);
    // With this scale and the offsets, the local point (1, 1) lands at 1 * 2 + 5 + 10 = 17 across
    // and 1 * 2 + 5 + 20 = 27 down.
    button->SetRotation(misc::MatrixScale(2, 2));
    button->SetColor(Color(255, 128, 128, 128));
    // Added after the button but on a lower layer, so its place in the list shows that the layer
    // and not the order of adding decides.
    auto behind = AddDrawProbe(*panel, seen, "behind", {0, 0, 1, 1}, 1);
    auto hidden = AddDrawProbe(*panel, seen, "hidden", {0, 0, 1, 1}, 3);
    // On layer 3 this probe would be drawn last; the count of three records shows that it was
    // skipped.
    hidden->AddFlags(CBaseWidget::FlagHidden);
    button->AddEffect(new CDrawEffect(effectCalls));

    Frame([&] { window->Draw(renderer.get()); });

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].id, "panel");
    EXPECT_EQ(seen[1].id, "behind") << "children are drawn back to front";
    EXPECT_EQ(seen[2].id, "button");

    // The panel's offset is truncated to whole units; its colour modulates its subtree.
    EXPECT_EQ(seen[0].matrix.TransformPoint({0, 0}), Vector<float>(10, 20));
    EXPECT_EQ(seen[0].color, Color(128, 255, 255, 255));
    ASSERT_TRUE(seen[0].clipped);
    EXPECT_NEAR(seen[0].clipBounds.Width, 100, 0.01);
    EXPECT_NEAR(seen[0].clipBounds.Height, 50, 0.01);
    // The button's local (1, 1): scaled by 2, moved by its offset, then by the panel's.
    EXPECT_EQ(seen[2].matrix.TransformPoint({1, 1}), Vector<float>(17, 27));
    // Colours multiply channel by channel, alpha first: the alpha is 128 * 255 / 255 = 128 from
    // the panel, and the other three are 255 * 128 / 255 = 128 from the button.
    EXPECT_EQ(seen[2].color, Color(128, 128, 128, 128));
    EXPECT_TRUE(seen[2].clipped) << "the panel's clip holds for its children";
    // The effect runs with the button's transform in place: 10 + 5 and 20 + 5. The scale does not
    // move the origin.
    EXPECT_EQ(effectCalls, (std::vector<std::string>{"pre button at 15,25", "post button"}));

    // Everything is popped again after the draw.
    EXPECT_EQ(renderer->GetMatrix(), misc::MatrixIdentity());
    EXPECT_EQ(renderer->GetColor(), Color());
    // A null region means that no clip is set, which is not the same as an empty region that would
    // cut everything away.
    EXPECT_EQ(renderer->GetStateStack().GetClipRegion(), nullptr);

    // With FlagDrawFloatRect the fractions stay.
    seen.clear();
    panel->AddFlags(CBaseWidget::FlagDrawFloatRect);
    Frame([&] { window->Draw(renderer.get()); });
    EXPECT_EQ(seen[0].matrix.TransformPoint({0, 0}), Vector<float>(10.7f, 20.2f));
}

TEST_F(WidgetDraw, TheManagerDrawsTheCurrentWindowUnlessDisabledAndAHiddenWindowStillDrawsItsChildWindow)
{
    std::vector<Seen> seen;
    boost::intrusive_ptr<gui::CBaseWindow> window(new gui::CBaseWindow("win"));
    AddDrawProbe(*window, seen, "own", {0, 0, 1, 1}, 1);
    boost::intrusive_ptr<gui::CBaseWindow> dialog(new gui::CBaseWindow("dialog"));
    // The dialog's own offset carries its child from (1, 2) to (301, 202).
    dialog->SetOffset(300, 200);
    AddDrawProbe(*dialog, seen, "dialogchild", {1, 2, 1, 1}, 1);
    window->AddChildWindow(dialog);

    gui::CWidgetManager manager;
    manager.SetMainWindow(window);
    manager.SwitchWindow();
    Frame([&] { manager.Draw(renderer.get()); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, "own");
    EXPECT_EQ(seen[1].id, "dialogchild") << "the child window is drawn over the window";
    EXPECT_EQ(seen[1].matrix.TransformPoint({0, 0}), Vector<float>(301, 202));

    seen.clear();
    // Hiding drops the window's own widgets but not the dialog above it.
    window->AddFlags(CBaseWidget::FlagHidden);
    Frame([&] { manager.Draw(renderer.get()); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, "dialogchild");

    seen.clear();
    // The hidden flag is still set here. The disabled flag added to it makes the manager skip the
    // child window as well.
    window->AddFlags(CBaseWidget::FlagDisabled);
    Frame([&] { manager.Draw(renderer.get()); });
    EXPECT_TRUE(seen.empty());
}

TEST_F(WidgetDraw, DebugRenderOutlinesEveryWidgetInItsColour)
{
    core::CSettings settings;
    const char xml[] = R"(<?xml version="1.0" encoding="UTF-8"?><settings debug_render="true"/>)";
    // The size leaves out the array's closing zero, which is not part of the document.
    ASSERT_TRUE(settings.LoadXmlBuffer(xml, sizeof xml - 1));
    boost::intrusive_ptr<gui::CWidget> w(new gui::CWidget("w", 0, 0));
    w->SetSize(40, 30);
    w->SetColor(Color(255, 0, 0, 255));

    Frame([&] { w->Draw(renderer.get()); });
    // The settings are loaded by now but not yet given to the widgets, so this frame is the
    // comparison without an outline.
    EXPECT_TRUE(Drawn(platform::PrimitiveType::LineList).empty()) << "no outline without the setting";

    gui::SetWidgetSettings(&settings);
    Frame([&] { w->Draw(renderer.get()); });
    const auto lines = Drawn(platform::PrimitiveType::LineList);
    // Four sides of the rectangle, each a separate line of two vertices.
    ASSERT_EQ(lines.size(), 8u);
    for (const auto& v : lines)
        EXPECT_EQ(v.diffuse, 0xFF0000FFu);
}

TEST_F(WidgetDraw, ReplayIndicatorsShowWhileRecordingOrPlaying)
{
    replay::CRecord record([] { return 0u; });
    replay::CPlayback playback([] { return 0u; });
    Frame([&] {
        record.DrawIndicator(renderer.get());
        playback.DrawIndicator(renderer.get());
    });
    // Neither object has been started, so their indicators must not issue a single draw call.
    EXPECT_TRUE(api->Device()->draws.empty());

    record.Start();
    playback.Start();
    // Both indicators go into one frame, so the vertices are told apart by colour below.
    Frame([&] {
        playback.DrawIndicator(renderer.get());
        record.DrawIndicator(renderer.get());
    });
    const auto tris = Drawn(platform::PrimitiveType::TriangleList);
    ASSERT_GE(tris.size(), 6u);
    size_t green = 0, red = 0;
    // Only the far edges are measured. Starting from 0 works because the expected maxima are
    // positive.
    float greenRight = 0, redRight = 0, greenBottom = 0;
    for (const auto& v : tris) {
        if (v.diffuse == 0xFF00FF00u) {
            ++green;
            greenRight = std::max(greenRight, v.x);
            greenBottom = std::max(greenBottom, v.y);
        } else if (v.diffuse == 0xFFFF0000u) {
            ++red;
            redRight = std::max(redRight, v.x);
        }
    }
    EXPECT_GT(green, 0u);
    // Six vertices are two triangles, a single rectangle. The green shape may have any number of
    // vertices; only its extent is checked.
    EXPECT_EQ(red, 6u);
    EXPECT_NEAR(greenRight, 40, 1);
    EXPECT_NEAR(greenBottom, 50, 1);
    EXPECT_NEAR(redRight, 50, 1);
}
