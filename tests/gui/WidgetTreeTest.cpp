// The widget tree: child order by layer, deferred removal, updates, flags, coordinates, anchors, loading.

#include "GuiProbes.h"

#include "core/settings/Settings.h"
#include "gui/Effect.h"

#include <gtest/gtest.h>

using namespace kx;
using namespace kx::test;
using gui::CWidget;

namespace {

// Returns the child ids in the order GetWidgets() keeps them, front-most first. The ids are copied
// into strings, so a result stays valid after the tree changes.
std::vector<std::string> Order(const CBaseWidget& parent)
{
    std::vector<std::string> ids;
    for (const auto& c : parent.GetWidgets())
        ids.emplace_back(c->GetId().c_str());
    return ids;
}

using Ids = std::vector<std::string>;

// Counts the calls a widget makes on its effect. The base versions are not called, so the effect
// changes nothing on the widget and stays alive until a test calls SetDead().
class CCountingEffect : public gui::CEffect {
public:
    void InitWidget(CBaseWidget&) override { ++inits; }
    void UpdateWidget(CBaseWidget&) override { ++updates; }
    int inits = 0, updates = 0;
};

} // namespace

TEST(WidgetTree, ChildrenAreOrderedFrontToBackByUnsignedLayerNewestFirstAmongEquals)
{
    EventLog log;
    CWidget parent("parent", 0, 0);
    // The last argument is the layer. Both "a5" and "c5" use 5, and the later one goes in front of
    // the earlier.
    AddProbe(parent, log, "a5", {}, 5);
    AddProbe(parent, log, "b7", {}, 7);
    AddProbe(parent, log, "c5", {}, 5);
    EXPECT_EQ(Order(parent), (Ids{"b7", "c5", "a5"}));

    AddProbe(parent, log, "top", {}, CWidget::LayerAlwaysOnTop);
    // Added after "top" but with a lower layer, so it is inserted between 7 and 5 rather than put
    // first.
    AddProbe(parent, log, "d6", {}, 6);
    EXPECT_EQ(Order(parent), (Ids{"top", "b7", "d6", "c5", "a5"}));

    // LayerTop takes the layer of the front-most child that is not always on top.
    auto auto1 = AddProbe(parent, log, "auto", {}, CWidget::LayerTop);
    EXPECT_EQ(auto1->GetLayer(), 7);
    EXPECT_EQ(Order(parent), (Ids{"top", "auto", "b7", "d6", "c5", "a5"}));
    EXPECT_EQ(auto1->GetParentWidget(), &parent);

    // Adding a child twice or a null child changes nothing.
    parent.AddWidget(auto1);
    parent.AddWidget(nullptr);
    EXPECT_EQ(parent.GetWidgets().size(), 6u);
}

TEST(WidgetTree, LayerTopAmongOnlyAlwaysOnTopChildrenBecomesOne)
{
    EventLog log;
    CWidget parent("parent", 0, 0);
    AddProbe(parent, log, "top", {}, CWidget::LayerAlwaysOnTop);
    auto w = AddProbe(parent, log, "w", {}, CWidget::LayerTop);
    // With no ordinary child to copy a layer from, LayerTop resolves to 1 instead of the
    // always-on-top value, which keeps "w" behind "top".
    EXPECT_EQ(w->GetLayer(), 1);
    EXPECT_EQ(Order(parent), (Ids{"top", "w"}));
}

TEST(WidgetTree, SetLayerResortsStablyAtTheNextUpdate)
{
    EventLog log;
    CWidget parent("parent", 0, 0);
    auto a = AddProbe(parent, log, "a", {}, 3);
    AddProbe(parent, log, "b", {}, 2);
    AddProbe(parent, log, "c", {}, 2);
    auto d = AddProbe(parent, log, "d", {}, 1);
    EXPECT_EQ(Order(parent), (Ids{"a", "c", "b", "d"}));

    // These two calls bring all four children to layer 2, so the next sort has only ties to
    // settle.
    a->SetLayer(2);
    d->SetLayer(2);
    EXPECT_EQ(Order(parent), (Ids{"a", "c", "b", "d"})) << "order changes only at the update";
    parent.Update();
    // The newest-first rule applies to insertion only. Were it applied in this sort too, "d" would
    // come to the front.
    EXPECT_EQ(Order(parent), (Ids{"a", "c", "b", "d"})) << "equal layers keep their relative order";

    // 9 now beats the three children at layer 2. Only "d" moves, and the others keep the order a,
    // c, b.
    d->SetLayer(9);
    parent.Update();
    EXPECT_EQ(Order(parent), (Ids{"d", "a", "c", "b"}));

    // Without a parent the layer is only stored.
    CWidget lone("lone", 4, 0);
    lone.SetLayer(8);
    EXPECT_EQ(lone.GetLayer(), 8);
}

TEST(WidgetTree, LayInFrontPlacesDirectlyBeforeTheOtherWithItsLayer)
{
    EventLog log;
    CWidget parent("parent", 0, 0);
    auto a = AddProbe(parent, log, "a", {}, 9);
    auto b = AddProbe(parent, log, "b", {}, 5);
    auto c = AddProbe(parent, log, "c", {}, 2);
    // Takes effect at once, unlike SetLayer(): "c" leaves the back, takes layer 5 from "b" and
    // stands just ahead of it without an Update().
    c->LayInFront(*b);
    EXPECT_EQ(Order(parent), (Ids{"a", "c", "b"}));
    EXPECT_EQ(c->GetLayer(), 5);
    // A widget laid in front of itself must neither vanish from the list nor appear twice.
    a->LayInFront(*a);
    EXPECT_EQ(Order(parent), (Ids{"a", "c", "b"}));
}

TEST(WidgetTree, RemovalIsDeferredToTheParentsUpdate)
{
    EventLog log;
    CWidget parent("parent", 0, 0);
    CWidget other("other", 0, 0);
    auto a = AddProbe(parent, log, "a", {});
    auto b = AddProbe(parent, log, "b", {});

    EXPECT_FALSE(other.RemoveWidget(a.get())) << "not its child";
    EXPECT_FALSE(parent.RemoveWidget(static_cast<CWidget*>(nullptr)));
    // Only marks the child dead and reports success. The list entry stays until parent.Update(),
    // so lookups and iteration in between still meet the widget.
    EXPECT_TRUE(parent.RemoveWidget(a));
    EXPECT_TRUE(a->HasAnyFlag(CBaseWidget::FlagDead));
    EXPECT_EQ(parent.GetWidget("a"), a) << "still found in the same frame";

    parent.Update();
    EXPECT_EQ(parent.GetWidget("a"), nullptr);
    EXPECT_EQ(a->GetParentWidget(), nullptr);
    EXPECT_EQ(Order(parent), (Ids{"b"}));
    // The local pointer accounts for the single reference. A higher count would mean that the
    // parent still held on to the widget after the purge.
    EXPECT_EQ(a->GetRefCount(), 1u) << "only the test holds the removed widget";

    // Unlike RemoveWidget(), this empties the list immediately and clears the parent pointer, with
    // no Update() needed.
    parent.RemoveAllWidgets();
    EXPECT_TRUE(parent.GetWidgets().empty());
    EXPECT_EQ(b->GetParentWidget(), nullptr);
}

TEST(WidgetTree, AChildIsListedOnceHoweverItIsAddedAgain)
{
    EventLog log;
    CWidget first("first", 0, 0);
    CWidget second("second", 0, 0);
    auto w = AddProbe(first, log, "w", {});
    AddProbe(first, log, "x", {});

    // Taken by a second parent without leaving the first: both list it, and adding it to either again adds nothing.
    second.AddWidget(w);
    // The parent pointer names the widget's latest taker, although the first parent still lists
    // it.
    EXPECT_EQ(w->GetParentWidget(), &second);
    first.AddWidget(w);
    second.AddWidget(w);
    // "x" is ahead because it was added later. The repeated add must not bring "w" to the front
    // either.
    EXPECT_EQ(Order(first), (Ids{"x", "w"}));
    EXPECT_EQ(Order(second), (Ids{"w"}));

    // Emptying the second parent must not make the first forget that it lists "w". A membership
    // check based on the parent pointer alone could insert a duplicate here.
    second.RemoveAllWidgets();
    first.AddWidget(w);
    EXPECT_EQ(Order(first), (Ids{"x", "w"}));

    // Once purged from its only list it is a new child again.
    auto x = first.GetWidget("x");
    first.RemoveWidget(x);
    first.Update();
    EXPECT_EQ(Order(first), (Ids{"w"}));
    first.AddWidget(x);
    first.AddWidget(x);
    // "x" counts as the newest child after its return, so it goes ahead of "w", and the second add
    // is ignored.
    EXPECT_EQ(Order(first), (Ids{"x", "w"}));
    EXPECT_EQ(x->GetParentWidget(), &first);
}

TEST(WidgetTree, GetWidgetSearchesChildrenFirstThenDescendants)
{
    EventLog log;
    CWidget root("root", 0, 0);
    auto a = AddProbe(root, log, "a", {});
    auto deep = AddProbe(*a, log, "x", {});
    // Without the second argument only direct children are searched, so the "x" below "a" is not
    // found.
    EXPECT_EQ(root.GetWidget("x"), nullptr);
    EXPECT_EQ(root.GetWidget("x", true), deep);
    // Two widgets now share the id "x" at different depths, and the recursive search has to settle
    // on the nearer one.
    auto shallow = AddProbe(root, log, "x", {});
    EXPECT_EQ(root.GetWidget("x", true), shallow) << "direct children are searched before descendants";
}

TEST(WidgetTree, UpdateRunsEffectsAndChildrenEvenWhenDisabledAndDropsDeadEffects)
{
    EventLog log;
    CProbeWidget parent(log, "p");
    AddProbe(parent, log, "child", {});
    boost::intrusive_ptr<CCountingEffect> effect(new CCountingEffect);
    boost::intrusive_ptr<CCountingEffect> dying(new CCountingEffect);
    parent.AddEffect(effect);
    parent.AddEffect(dying);
    // InitWidget() runs inside AddEffect(), before any Update().
    EXPECT_EQ(effect->inits, 1);

    parent.AddFlags(CBaseWidget::FlagDisabled);
    parent.Update();
    EXPECT_EQ(log, (EventLog{"child update"})) << "the disabled widget's own update is skipped";
    EXPECT_EQ(effect->updates, 1);

    // The effect has had one update so far. Since the dead are dropped first, its counter must
    // still be 1 after the next Update().
    dying->SetDead(true);
    log.clear();
    parent.RemFlags(CBaseWidget::FlagDisabled);
    parent.Update();
    EXPECT_EQ(log, (EventLog{"child update", "p update"})) << "children first, then the widget";
    EXPECT_EQ(dying->updates, 1) << "a dead effect is dropped before the update";
    EXPECT_EQ(parent.GetEffects().size(), 1u);
}

TEST(WidgetTree, SetFlagsReportsHiddenAndDisabledChangesBeforeStoring)
{
    // Records each hook call with the value GetFlags() has at that moment, which shows whether the
    // hook runs before or after the new flags are stored.
    struct CFlagWidget : CWidget {
        CFlagWidget() : CWidget("f", 0, 0) {}
        void OnHiddenChanged(bool h) override { seen.push_back(Fmt("hidden %d flags %d", h, GetFlags())); }
        void OnDisabledChanged(bool d) override { seen.push_back(Fmt("disabled %d flags %d", d, GetFlags())); }
        std::vector<std::string> seen;
    } w;
    w.AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    // The bit is already set, so no hook is called and nothing is added to the record.
    w.AddFlags(CBaseWidget::FlagHidden);
    w.RemFlags(CBaseWidget::FlagDisabled);
    // Both first calls see 0 because neither bit is stored yet. The removal sees 3, both bits
    // together, because the disabled bit is cleared only after its hook returns.
    EXPECT_EQ(w.seen, (std::vector<std::string>{"hidden 1 flags 0", "disabled 1 flags 0", "disabled 0 flags 3"}));
    EXPECT_EQ(w.GetFlags(), int(CBaseWidget::FlagHidden));
}

TEST(WidgetTree, AdaptPosInvertsTheTransformAndRoundsHalfAwayFromZero)
{
    // A point in the parent's coordinates and the local point expected for it.
    struct Case {
        misc::Vector<float> offset;
        misc::FloatMatrix rotation;
        IntVec in, out;
    };
    const misc::FloatMatrix id = misc::MatrixIdentity();
    const Case cases[] = {
        {{0.5f, 0.5f}, id, {1, 1}, {1, 1}},   // local 0.5 rounds up
        {{0.5f, 0.5f}, id, {0, 0}, {-1, -1}}, // local -0.5 rounds down
        {{0.6f, -0.4f}, id, {1, 0}, {0, 0}},  // 0.4 and 0.4 round to 0
        {{0.4f, 0.6f}, id, {0, 1}, {0, 0}},   // -0.4 and 0.4
        {{10, 20}, misc::MatrixScale(2, 4), {30, 60}, {10, 10}},
        // A quarter turn: local x runs down the parent's y axis.
        {{100, 100}, misc::MatrixRotation(1.57079633f), {100, 130}, {30, 0}},
    };
    for (const Case& c : cases) {
        CWidget w("w", 0, 0);
        w.SetOffset(c.offset.X, c.offset.Y);
        w.SetRotation(c.rotation);
        // The offset is subtracted first, then the rotation is undone, then the result is rounded.
        // For the scale case (30,60) - (10,20) = (20,40), and dividing by 2 and 4 gives (10,10).
        // Truncation would turn the -0.5 case into 0 instead of -1.
        const IntVec got = w.AdaptPos(c.in);
        EXPECT_EQ(got, c.out) << "in " << c.in.X << "," << c.in.Y << " got " << got.X << "," << got.Y;
    }
}

TEST(WidgetTree, ChildrenBroadcastMaskJoinsTheSubtree)
{
    EventLog log;
    CWidget root("root", 0, 0);
    auto child = AddProbe(root, log, "child", {}, 0, 0);
    // The last two arguments are the layer and the broadcast mask, so only the grandchild asks for
    // a broadcast.
    AddProbe(*child, log, "grandchild", {}, 0, CWidget::BroadcastOnMouseUp);
    EXPECT_EQ(child->GetBroadcastMask(), 0u);
    // The 0x40 comes from the grandchild. The child's own mask stays 0, so the two masks must be
    // read separately.
    EXPECT_EQ(child->GetChildrenBroadcastMask(), 0x40u);
}

TEST(WidgetTree, AnchorsFollowTheParentsResize)
{
    // Expected x and width after the parent's width goes from 100 to 200. The widget starts at x
    // 10 with width 80, leaving 10 on the right.
    struct Case {
        unsigned anchors;
        float x, w;
    };
    const Case cases[] = {
        {CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop, 10, 180},
        {CWidget::AnchorRight | CWidget::AnchorTop, 110, 80},
        {CWidget::AnchorTop, 20, 160},
        {CWidget::AnchorLeft | CWidget::AnchorTop, 10, 80},
    };
    for (const Case& c : cases) {
        EventLog log;
        CWidget parent("parent", 0, 0);
        parent.SetSize(100, 50);
        auto w = AddProbe(parent, log, "w", {10, 5, 80, 20});
        w->SetAnchors(c.anchors);
        // Left and right anchors keep both gaps: 200 - 10 - 10 = 180. Right alone shifts x by 100
        // to 110. With neither, x and width scale by 200/100 to 20 and 160. The height is
        // unchanged, so y and height hold in every case.
        parent.SetSize(200, 50);
        EXPECT_EQ(w->GetOffset(), misc::Vector<float>(c.x, 5)) << c.anchors;
        EXPECT_EQ(w->GetSize(), misc::Vector<float>(c.w, 20)) << c.anchors;
    }

    // The same size again does not reach the children; an old extent of 0 leaves an unanchored axis alone.
    EventLog log;
    CWidget parent("parent", 0, 0);
    auto w = AddProbe(parent, log, "w", {10, 5, 80, 20});
    w->SetAnchors(0);
    parent.SetSize(0, 0);
    EXPECT_TRUE(log.empty());
    // Scaling by new extent over old would divide by zero here, so the child is notified but keeps
    // its rectangle.
    parent.SetSize(100, 100);
    EXPECT_EQ(log, (EventLog{"w parent resized"}));
    EXPECT_EQ(w->GetOffset(), misc::Vector<float>(10, 5));
    EXPECT_EQ(w->GetSize(), misc::Vector<float>(80, 20));
}

TEST(WidgetTree, GetPolyAndAbsPosUseOffsetsAndRotation)
{
    EventLog log;
    gui::CBaseWindow window("win");
    window.SetOffset(1000, 1000);
    auto panel = AddProbe(window, log, "panel", {10, 20, 100, 100});
    auto button = AddProbe(*panel, log, "button", {5, 6, 30, 10});
    button->SetRotation(misc::MatrixScale(2, 2));
    // Offsets add up along the parents: 10 + 5 = 15 and 20 + 6 = 26. Passing true also adds the
    // window's own 1000.
    EXPECT_EQ(button->GetAbsPos(false), misc::Vector<float>(15, 26)) << "window origin left out, rotation ignored";
    EXPECT_EQ(button->GetAbsPos(true), misc::Vector<float>(1015, 1026));
    const misc::Poly<4> poly = button->GetPoly();
    EXPECT_EQ(poly.Points[0], misc::Vector<float>(5, 6));
    // Point 2 is the corner opposite point 0. Here the rotation does count: 5 + 30 * 2 = 65 and 6
    // + 10 * 2 = 26, still relative to the panel.
    EXPECT_EQ(poly.Points[2], misc::Vector<float>(65, 26));
}

TEST(WidgetTree, LoadReadsTheCommonKeysAndKeepsDefaultsForAbsentOnes)
{
    core::CSettings settings;
    const char xml[] =
        R"(<?xml version="1.0" encoding="UTF-8"?><root><w id="ok" x="12.5" y="-3" color="#128 10 20 30" layer="4"/><e/>
                          <c color="-16776961"/></root>)";
    // The length leaves out the literal's terminating zero, which is not part of the XML.
    ASSERT_TRUE(settings.LoadXmlBuffer(xml, sizeof xml - 1));
    const core::CSettingsGroup& root = *settings.GetFirstChildRef();

    CWidget w("old", 0, 0);
    w.Load(root.GetChild("w"), core::CSettingsGroup::Empty());
    EXPECT_STREQ(w.GetId().c_str(), "ok");
    EXPECT_EQ(w.GetOffset(), misc::Vector<float>(12.5f, -3));
    EXPECT_EQ(w.GetColor(), graphics::Color(128, 10, 20, 30));
    EXPECT_EQ(w.GetLayer(), 4);

    CWidget e("keep", 2, 0);
    // Set before Load() so that a loader writing 0 for the absent x and y would show up.
    e.SetOffset(1, 2);
    e.Load(root.GetChild("e"), core::CSettingsGroup::Empty());
    EXPECT_STREQ(e.GetId().c_str(), "keep");
    EXPECT_EQ(e.GetOffset(), misc::Vector<float>(1, 2));
    EXPECT_EQ(e.GetColor(), graphics::Color());
    EXPECT_EQ(e.GetLayer(), 2);

    CWidget c("c", 0, 0);
    c.Load(root.GetChild("c"), core::CSettingsGroup::Empty());
    // -16776961 + 4294967296 = 4278190335, which is 0xFF0000FF. The parser therefore has to accept
    // a negative number and keep its bits.
    EXPECT_EQ(c.GetColor(), graphics::Color(255, 0, 0, 255)) << "signed decimal packed 0xFF0000FF";
}
