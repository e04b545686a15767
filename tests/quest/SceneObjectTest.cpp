/*
 * Pins down how the scene things behave without drawing them: flags and ids, point tests on quads
 * and outlines, which state a group shows, and what the inventory, the cursor and the XML form
 * make of it. Most objects come from the builders in QuestFixtures.h, which link states to their
 * group, and the tests then question them directly. Fades run through the shared effects list, so
 * their tests use the GroupFades fixture, which empties that list before and after and sets the
 * clocks by hand. The XML tests send an object through save, parse, load and a second save, and
 * compare the two texts.
 */
#include "tests/quest/QuestFixtures.h"
#include "tests/support/TextureFixtures.h"

#include "core/time/GroupTimer.h"
#include "core/time/TimeManager.h"
#include "quest/Cursor.h"
#include "quest/ObjectsBox.h"
#include "quest/Scene.h"
#include "quest/effects/AlphaEffect.h"
#include "quest/effects/EffectsList.h"
#include "quest/objects/ClipObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using kx::misc::Vector;
using qe::CBaseSceneObject;

TEST(SceneObjectBase, FlagsChangeOnlyWhatTheyReport)
{
    // Flags are bits and not counters: two raises are undone by one clear, which brings the value
    // back to 0.
    qe::CImageObject o;
    o.RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    o.RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    o.ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    EXPECT_EQ(o.GetObjectFlags(), 0);
    // A script set at index 7 must leave the object without scripts, and index -1 must read as an
    // empty text instead of failing.
    o.SetLuaScript("x()", 7);
    EXPECT_FALSE(o.HasScript());
    EXPECT_EQ(o.GetLuaScript(-1), "");
    o.SetLuaScript("take()", CBaseSceneObject::ScriptInventoryClick);
    EXPECT_TRUE(o.HasScript());
    o.SetId("key");
    EXPECT_EQ(o.GetFullId(), "key");
    qe::CScene scene("hall");
    o.SetParentScene(&scene);
    // The scene's name is put in front of the id only after the object has a parent scene; before
    // that the full id is the bare id.
    EXPECT_EQ(o.GetFullId(), "hall/key");
}

TEST(SceneObjectBase, RectangleOfAPlacedObjectAndTheQuadTest)
{
    qe::CImageObject o;
    o.SetPos(Vector<float>(100, 100));
    o.SetSize({10, 20});
    // The position is the centre, so a 10 x 20 object at (100, 100) starts at (100 - 5, 100 - 10)
    // = (95, 90). The corner order matters too: first along x, then along y.
    const auto poly = o.GetPoly();
    const Vector<float> corners[4] = {{95, 90}, {105, 90}, {105, 110}, {95, 110}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(poly[i], corners[i]) << i;
    // The qualified name switches off virtual dispatch, so this asks the plain quad test even if
    // the image class has its own. A point on the edge x = 95 counts as outside.
    EXPECT_FALSE(o.qe::CSceneObject::IsContains({95, 100})); // on an edge
    EXPECT_TRUE(o.qe::CSceneObject::IsContains({100, 100}));

    // Turned a quarter and scaled 4 x 1: the long side now runs along y.
    o.SetSize({40, 10});
    o.SetAngle(std::numbers::pi_v<float> / 2);
    // After the turn the half sizes 20 and 5 change places: the quad covers x 95 to 105 and y 80
    // to 120. That is why (100, 118) is inside while (118, 100) and (106, 100) are not.
    struct Case {
        Vector<float> p;
        bool inside;
    } cases[] = {{{100, 118}, true}, {{100, 82}, true}, {{118, 100}, false}, {{104, 100}, true}, {{106, 100}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(o.qe::CSceneObject::IsContains(c.p), c.inside) << c.p.X << "," << c.p.Y;

    // Negative sizes are swapped into a proper rectangle; a flat one holds nothing.
    o.SetAngle(0);
    o.SetSize({-10, -20});
    EXPECT_TRUE(o.qe::CSceneObject::IsContains({100, 100}));
    o.SetSize({0, 20});
    EXPECT_FALSE(o.qe::CSceneObject::IsContains({100, 100}));
}

TEST(Areas, TwoSidedRayTestOnConvexAndConcaveOutlines)
{
    const auto square = kx::test::MakeArea({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // A notch from the top down to a valley at (10, 5); the peak (10, 25) pokes above.
    const auto notched = kx::test::MakeArea({{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}});
    const auto peaked = kx::test::MakeArea({{0, 0}, {20, 0}, {20, 20}, {10, 25}, {0, 20}});
    // At y = 15 the notch is open from about x = 3.3 to 16.7, so 10 is outside while 3 and 17 are
    // inside. Border points are not treated alike: on the square (10, 5) is inside, but (5, 0) and
    // the corner (0, 0) are outside. The table holds bare pointers, so the areas above must
    // outlive it.
    struct Case {
        const qe::CArea* area;
        Vector<float> p;
        bool inside;
    } cases[] = {
        {square.get(), {5, 5}, true},    {square.get(), {15, 5}, false},   {square.get(), {10, 5}, true},
        {square.get(), {5, 0}, false},   {square.get(), {-5, 5}, false},   {square.get(), {0, 0}, false},
        {notched.get(), {5, 5}, true},   {notched.get(), {10, 15}, false}, {notched.get(), {3, 15}, true},
        {notched.get(), {17, 15}, true}, {notched.get(), {10, 3}, true},   {peaked.get(), {5, 25}, false},
        {peaked.get(), {10, 22}, true},  {peaked.get(), {25, 25}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.area->IsContains(c.p), c.inside) << c.p.X << "," << c.p.Y;

    // Two points enclose nothing, so even a point lying on the segment is not contained.
    const auto line = kx::test::MakeArea({{0, 0}, {10, 10}});
    EXPECT_FALSE(line->IsContains({5, 5}));
    EXPECT_EQ(square->GetPos(), Vector<float>(5, 5));
}

TEST(Areas, EditorQueries)
{
    const auto square = kx::test::MakeArea({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const auto& pts = square->GetPoints();
    // The flag tells an edge from a corner, and the pointer names the corner or the point where
    // the edge starts. (104, 0) is 4 from corner 1; (50, 4) is 4 from the edge leaving corner 0. A
    // false flag also comes with a null pointer when nothing is near, so the pointer has to be
    // checked.
    EXPECT_EQ(square->GetNearestPoint({104, 0}), std::make_pair(false, pts[1].get()));
    EXPECT_EQ(square->GetNearestPoint({50, 4}), std::make_pair(true, pts[0].get()));
    EXPECT_EQ(square->GetNearestPoint({50, 50}), std::make_pair(false, (qe::CAreaPoint*)nullptr));
    // A distance of 5 from the border is already too far, while (3, 3), which is 3 from two edges,
    // is near.
    EXPECT_FALSE(square->PointIsNearToContour({50, 5}));
    EXPECT_TRUE(square->PointIsNearToContour({3, 3}));

    Vector<float> out;
    // The nearest border point is (50, 0), but the answer is moved about 3 units inward, to y = 3.
    // A point exactly on that edge would not count as contained.
    ASSERT_TRUE(square->GetNearestPointOnBorder({50, -20}, out));
    EXPECT_TRUE(square->IsContains(out));
    EXPECT_NEAR(out.Y, 3, 0.01);
    // The segment crosses the square at y = 0 and y = 100. The third point decides between them:
    // (50, 200) is 100 from the second crossing and 200 from the first.
    ASSERT_TRUE(square->GetNearestIntersect({50, -50}, {50, 150}, {50, 200}, out));
    EXPECT_EQ(out, Vector<float>(50, 100));
    EXPECT_FALSE(square->GetNearestIntersect({200, 0}, {300, 0}, {0, 0}, out));

    qe::CArea other;
    qe::CAreaPointPtrT foreign(new qe::CAreaPoint({1, 1}));
    other.InsertPoint(foreign, nullptr);
    // The point to insert after belongs to another area, so it is not found here and the new point
    // goes to the front.
    square->InsertPoint(new qe::CAreaPoint({7, 7}), foreign.get());
    EXPECT_EQ(square->GetPoints().front()->GetPos(), Vector<float>(7, 7));
}

// The effects list and the time manager are shared by the whole process, so a fade left behind by
// one test would be updated and counted in the next.
class GroupFades : public ::testing::Test {
protected:
    void SetUp() override { qe::CEffectsList::Instance().Clear(); }
    void TearDown() override
    {
        // The effects go first, before the group timer they were created with is destroyed.
        qe::CEffectsList::Instance().Clear();
        group->Destroy();
    }
    // The clock of every fade in the group.
    void At(uint32_t ms)
    {
        // The value is an absolute time and not a step: At(250) followed by At(600) means 600.
        // Timers are set before the single update, so the effects see the new time, and a timer
        // must already be in the group to be reached.
        for (kx::core::CTimer* t : group->Timers())
            t->SetTime(ms);
        qe::CEffectsList::Instance().Update();
    }
    // The test framework builds a new fixture object for each test, so this attaches the group
    // again before SetUp runs.
    kx::core::CGroupTimer* group = kx::core::CTimeManager::Instance().AttachGroupTimer("quest_fades");
};

TEST_F(GroupFades, SetCurrentCrossFadesTheOldAndNewStates)
{
    auto a = kx::test::MakeState("a", false), b = kx::test::MakeState("b", true);
    auto g = kx::test::MakeGroup({a, b});
    g->SetCurrent("b", true, 0, nullptr); // no time: at once, no effect
    EXPECT_EQ(qe::CEffectsList::Instance().Count(), 0u);
    EXPECT_TRUE(g->IsCurrent("b"));
    EXPECT_FALSE(g->IsCurrent("a"));
    EXPECT_TRUE(g->FindState("a"));

    g->SetCurrent("a", true, 1000, group);
    ASSERT_EQ(qe::CEffectsList::Instance().Count(), 2u);
    // Visited from the last child: b fades out first, with the full flag; a fades in without it.
    At(250);
    // The old state stays fully opaque while the new one comes in over it at 250 / 1000 = 0.25.
    EXPECT_FLOAT_EQ(b->GetTransparency(), 1.0f);
    EXPECT_FLOAT_EQ(a->GetTransparency(), 0.25f);
    // The end is exclusive: at exactly 1000 both effects are still listed, and they leave at 1001.
    At(1000);
    EXPECT_EQ(qe::CEffectsList::Instance().Count(), 2u);
    EXPECT_FLOAT_EQ(a->GetTransparency(), 1.0f);
    At(1001);
    EXPECT_EQ(qe::CEffectsList::Instance().Count(), 0u);
    // Once the fades are gone the transparency reads -1, not 0 or 1, in both the shown and the
    // hidden state.
    EXPECT_FLOAT_EQ(a->GetTransparency(), -1.0f);
    EXPECT_FLOAT_EQ(b->GetTransparency(), -1.0f);
}

TEST_F(GroupFades, FadeOutTimelineAndListOrder)
{
    auto o = kx::test::MakeState("o", false);
    // The fade-out runs the other way, 1 - 250 / 1000 = 0.75 at the first check.
    qe::CEffectsList::Instance().AddEffect(new qe::CAlphaEffect(o, false, false, 1000, group));
    At(250);
    EXPECT_FLOAT_EQ(o->GetTransparency(), 0.75f);
    // A plain effect ends at its first update; the fade goes on.
    qe::CEffectsList::Instance().AddEffect(new qe::CBaseEffect());
    // Removing the finished effect in the middle of an update must neither drop the fade nor end
    // it early.
    At(500);
    EXPECT_EQ(qe::CEffectsList::Instance().Count(), 1u);
    // The effect keeps a target that nothing else holds alive.
    qe::CBaseSceneObject* raw = o.get();
    // From here the fade holds the last reference, so raw stays valid only while the fade is
    // listed. The time must therefore stay within its 1000; at 600 the value is 1 - 0.6 = 0.4.
    o.reset();
    At(600);
    EXPECT_FLOAT_EQ(raw->GetTransparency(), 0.4f);
}

// Notes the order in which the list updates it.
class OrderEffect : public qe::CBaseEffect {
public:
    OrderEffect(std::string& log, char name) : m_log(log), m_name(name) {}
    bool Update() override
    {
        m_log += m_name;
        // True keeps the effect in the list, which is what lets a second update reach it again.
        return true;
    }

private:
    // Held by reference, so the text must exist whenever an update runs. TearDown clears the list
    // after the test's local text is gone, but it runs no update.
    std::string& m_log;
    char m_name;
};

TEST_F(GroupFades, NewestEffectsAreUpdatedFirst)
{
    std::string order;
    qe::CEffectsList::Instance().AddEffect(new OrderEffect(order, 'A'));
    qe::CEffectsList::Instance().AddEffect(new OrderEffect(order, 'B'));
    qe::CEffectsList::Instance().Update();
    qe::CEffectsList::Instance().Update();
    EXPECT_EQ(order, "BABA");
}

TEST(SceneGroups, NumbersPositionsAndDrawnStates)
{
    auto g = kx::test::MakeGroup({kx::test::MakeState("a", true, {0, 0}), kx::test::MakeState("b", true, {10, 0}),
                                  kx::test::MakeState("c", true, {20, 30})});
    // The average is (0 + 10 + 20) / 3 = 10 in x and (0 + 0 + 30) / 3 = 10 in y.
    EXPECT_EQ(g->GetPos(), Vector<float>(10, 10)); // all hidden: the average of all
    // State numbers start at 1, so 2 is "b", and 0 leaves no state shown. With one state shown,
    // the group's position is that state's own.
    g->SetCurrentByNumber(2);
    EXPECT_EQ(g->GetFirstVisibleState(), qe::ObjectId("b"));
    EXPECT_EQ(g->GetPos(), Vector<float>(10, 0));
    g->SetCurrentByNumber(0);
    EXPECT_EQ(g->GetFirstVisibleState(), qe::ObjectId(""));
    qe::CSceneGroup empty;
    // A group without states must answer with the origin, as there is nothing to average.
    EXPECT_EQ(empty.GetPos(), Vector<float>(0, 0));
    qe::CImageObject stranger;
    // Removing an object that is not a child leaves the group's three states in place.
    g->RemoveChild(stranger);
    EXPECT_EQ(g->EnumChilds(), 3u);
}

TEST(SceneGroups, SharedIdsShowTogetherAndClonesRelinkTheirStates)
{
    auto a1 = kx::test::MakeState("a", true), b = kx::test::MakeState("b", false), a2 = kx::test::MakeState("a", true);
    auto g = kx::test::MakeGroup({a1, b, a2});
    // The id is matched against all the states, so both named "a" appear and "b" is hidden. An id
    // that matches none, as below, hides them all.
    g->SetCurrent("a", false, 0, nullptr);
    EXPECT_FALSE(a1->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    EXPECT_FALSE(a2->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    EXPECT_TRUE(b->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    g->SetCurrent("none", false, 0, nullptr);
    EXPECT_EQ(g->GetFirstVisibleState(), qe::ObjectId(""));

    // Clone returns a bare pointer to a new object, so it is handed to a counted pointer at once.
    qe::CSceneGroupPtrT copy(static_cast<qe::CSceneGroup*>(g->Clone()));
    ASSERT_EQ(copy->EnumChilds(), 3u);
    for (const auto& child : copy->GetChilds()) {
        // The copied states must point back to the copy; a link left on the source group would tie
        // them to the wrong owner.
        EXPECT_EQ(child->GetParentGroup(), copy.get());
        EXPECT_NE(child, a1);
    }
    auto area = kx::test::MakeArea({{0, 0}, {10, 0}, {10, 10}});
    qe::CAreaPtrT areaCopy(static_cast<qe::CArea*>(area->Clone()));
    // Moving a corner of the copy shows that the points themselves were cloned and not shared.
    areaCopy->GetPoints()[0]->SetPos({-5, -5});
    EXPECT_EQ(area->GetPoints()[0]->GetPos(), Vector<float>(0, 0));
}

TEST(InventoryAndCursor, StateChoiceOfEachKeeper)
{
    auto first = kx::test::MakeState("closed", true), cur = kx::test::MakeState("__cur", true),
         inv = kx::test::MakeState("__inv", true), shown = kx::test::MakeState("open", false);
    // The inventory takes "__inv" before "__cur" and the cursor the other way round, even though
    // both are hidden; either falls back on the other. Without them the shown state is taken, and
    // failing that the first. The same states sit in several groups, and MakeGroup relinks them,
    // so the parent of "closed" ends up being the group of the last case.
    struct Case {
        qe::CSceneGroupPtrT group;
        CBaseSceneObject* inventory;
        CBaseSceneObject* cursor;
    } cases[] = {
        {kx::test::MakeGroup({first, cur, inv}), inv.get(), cur.get()},
        {kx::test::MakeGroup({first, cur}), cur.get(), cur.get()},
        {kx::test::MakeGroup({first, inv}), inv.get(), inv.get()},
        {kx::test::MakeGroup({first, shown}), shown.get(), shown.get()},
        {kx::test::MakeGroup({first}), first.get(), first.get()},
    };
    qe::CCursor cursor;
    for (const Case& c : cases) {
        EXPECT_EQ(qe::FindObjectInventCondition(c.group.get()), c.inventory);
        cursor.SetCursorObject(c.group.get());
        EXPECT_EQ(cursor.GetCursorState(), c.cursor);
    }
    qe::CSceneGroupPtrT noStates(new qe::CSceneGroup());
    EXPECT_EQ(qe::FindObjectInventCondition(noStates.get()), nullptr);
    cursor.SetCursorObject(noStates.get()); // keeps the state it had
    EXPECT_EQ(cursor.GetCursorState(), first.get());
    // An object that is not a group serves as its own cursor state.
    cursor.SetCursorObject(shown.get());
    EXPECT_EQ(cursor.GetCursorState(), shown.get());
    cursor.ClearCursor(false);
}

TEST(InventoryAndCursor, BoxOrderAndStates)
{
    qe::CScene scene("room");
    auto make = [&](const char* id) {
        auto g = kx::test::MakeGroup(
            {kx::test::MakeState("one", false), kx::test::MakeState("two", true), kx::test::MakeState("three", true)});
        g->SetId(id);
        g->SetParentScene(&scene);
        return g;
    };
    auto a = make("a"), b = make("b"), x = make("x"), twin = make("a");
    qe::CObjectsBox box;
    // A null neighbour means the front, otherwise the item goes right after the one given: b, then
    // a b, then a b x, then a twin b x.
    box.InsertObject(b, nullptr);
    box.InsertObject(a, nullptr);
    box.InsertObject(x, b.get());
    box.InsertObject(twin, a.get());
    ASSERT_EQ(box.EnumObjects(), 4u);
    EXPECT_EQ(box.GetObject(0)->Item, a);
    EXPECT_EQ(box.GetObject(1)->Item, twin);
    EXPECT_EQ(box.GetObject(3)->Item, x);
    EXPECT_EQ(box.GetObject(4), nullptr);

    // Items are addressed by full id, and both things named "room/a" must follow. The twin is
    // checked because it is the second match, where stopping at the first would show.
    box.SetItemStateById("room/a", "two");
    EXPECT_EQ(box.GetObject(1)->InventState->GetId(), qe::ObjectId("two"));
    EXPECT_TRUE(twin->IsCurrent("two"));
    box.SetItemNextState("room/x");
    EXPECT_TRUE(x->IsCurrent("two"));
    box.SetItemNextState("room/x");
    box.SetItemNextState("room/x"); // the last state: nothing changes
    EXPECT_TRUE(x->IsCurrent("three"));
    // The box keeps its own pointer to the state it displays, which must move along with the
    // group's current state.
    EXPECT_EQ(box.GetObject(3)->InventState->GetId(), qe::ObjectId("three"));

    EXPECT_TRUE(box.FindObjectInBox("room/a"));
    // Both items with this id go, which takes the count from 4 to 2.
    box.RemoveObject("room/a");
    EXPECT_EQ(box.EnumObjects(), 2u);
    EXPECT_FALSE(box.FindObjectInBox("a"));
}

TEST(InventoryAndCursor, HintTextAndItsPlace)
{
    qe::CCursor cursor;
    // The hint starts 10 to the right of the given x, as 100 gives 110, unless it would pass the
    // right limit. Here 910 + 300 is too far, so it is pulled back to 1024 - 300 = 724.
    EXPECT_FLOAT_EQ(cursor.HintX(900, 300), 724);
    EXPECT_FLOAT_EQ(cursor.HintX(100, 300), 110);
    cursor.SetWorkAreaOffset({100, 0});
    cursor.SetWorkAreaSize({800, 600});
    // The limit is now offset plus width, 100 + 800 = 900, so a hint 100 wide ends up at 800.
    EXPECT_FLOAT_EQ(cursor.HintX(850, 100), 800);

    cursor.SetHintText(u"door");
    auto item = kx::test::MakeState("key", false);
    cursor.SetCursorObject(item.get());
    cursor.ShowCursorObjectHint(true);
    // While the object's hint is shown a new text is refused, and it is not kept for later either:
    // clearing the cursor leaves the text empty.
    cursor.SetHintText(u"window");
    EXPECT_EQ(cursor.GetHintText(), u"door");
    cursor.ClearCursor(false);
    EXPECT_EQ(cursor.GetHintText(), u"");
    EXPECT_EQ(cursor.GetCursorObject(), nullptr);
}

// Save, load into a fresh object, save again: the same bytes.
template <class T>
void ExpectRoundTrip(T& original, bool stateOnly, const std::string& mustHave)
{
    const std::string first = kx::test::SaveText(original, stateOnly);
    // Equal bytes alone would not notice a value that both saves leave out, so the first text must
    // also contain a known piece.
    EXPECT_NE(first.find(mustHave), std::string::npos) << first;
    // The element points into these settings, so they must live until the load is done.
    kx::core::CSettings settings;
    const auto* element = kx::test::FirstElement(settings, first);
    ASSERT_NE(element, nullptr) << first;
    T copy;
    copy.Load(element, stateOnly);
    EXPECT_EQ(kx::test::SaveText(copy, stateOnly), first);
}

TEST(XmlForms, EveryKindRoundTripsInBothForms)
{
    kx::test::CLogCapture log;
    qe::CImageObject image;
    image.SetId("lamp");
    // The ampersand, quotes and angle brackets here and in the user data would break the document
    // or come back changed if they were not escaped.
    image.SetHint(u"A lamp & \"shade\"");
    image.SetUserData("<data>");
    image.SetLuaScript("Take('lamp')", CBaseSceneObject::ScriptMouseClick);
    image.SetPos(Vector<float>(12.5f, 40));
    image.SetSize({64, 32});
    image.SetAngle(0.25f);
    image.SetColor({128, 255, 0, 0});
    image.SetFlags(CBaseSceneObject::FlagSelected | CBaseSceneObject::FlagNoDrag);
    image.SetObjectFlags(CBaseSceneObject::ObjectFlagSavePos | CBaseSceneObject::ObjectFlagHidden);
    // Two editor flags are set, yet the attribute must read 2, so not every editor flag is saved.
    ExpectRoundTrip(image, false, "editor_flags=\"2\"");
    ExpectRoundTrip(image, true, "offset=\"12.500 40\"");

    qe::CImageObject plain;
    plain.SetId("p");
    // With nothing special set, the state form shrinks to id and type. The match is literal, so
    // spaces and line breaks of the writer count as well.
    EXPECT_NE(kx::test::SaveText(plain, true).find("<scene >\n<object id=\"p\" type=\"image\" />\n</scene>"),
              std::string::npos);

    qe::CClipObject clip;
    clip.SetId("fire");
    clip.UseAlpha(true);
    clip.SetSize({5, 6});
    ExpectRoundTrip(clip, false, "use_alpha=\"true\"");
    EXPECT_EQ(kx::test::SaveText(clip, true).find("use_alpha"), std::string::npos);

    auto area = kx::test::MakeArea({{0, 0}, {10.5f, 0}, {10, 10}});
    area->SetId("door");
    ExpectRoundTrip(*area, false, "<point offset=\"10.500 0\"");
    ExpectRoundTrip(*area, true, "<area id=\"door\"");

    auto group = kx::test::MakeGroup({kx::test::MakeState("open", false, {1, 2}), kx::test::MakeState("shut", true)});
    group->SetId("drawer");
    ExpectRoundTrip(*group, false, "<group ");
    // Only "shut" has an object flag set, so this attribute shows that the states are written
    // inside the group's state form.
    ExpectRoundTrip(*group, true, "object_flags=\"2\"");
}

TEST(XmlForms, LoadDefaults)
{
    qe::CImageObject o;
    // These values are set beforehand to see what a missing attribute does: the user data stays,
    // while the object flags go back to 0 and the colour to its default.
    o.SetUserData("kept");
    o.SetObjectFlags(CBaseSceneObject::ObjectFlagDisable);
    kx::core::CSettings settings;
    const std::string text = "<?xml version=\"1.0\"?><s><object id=\"o\" editor_flags=\"5\" type=\"image\"/></s>";
    o.Load(kx::test::FirstElement(settings, text), false);
    EXPECT_EQ(o.GetObjectFlags(), 0);
    EXPECT_EQ(o.GetUserData(), "kept");
    // The file says 5, which has two bits set, but FlagInvisible alone is left after loading.
    EXPECT_EQ(o.GetFlags(), int(CBaseSceneObject::FlagInvisible));
    EXPECT_EQ(o.GetColor(), kx::graphics::Color());
}

} // namespace
