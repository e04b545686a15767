// Clip instances: loading objects from their declarations, the load-invisible switch, paths followed by the clip's
// own objects and by a copy's, nested clips through clip-view objects, and clips that contain themselves.

#include "ClipFixtures.h"

#include "anim/Clip.h"
#include "anim/ClipViewObject.h"
#include "anim/ImageObject.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace kx::misc::anim;
using kx::misc::Vector;

// Each test starts with four clip files in a scratch folder, already loaded into the clip store.
// The scene clip covers paths, visibility and nesting; the two loop clips contain each other.
class ClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Path points are fractions of the 100 x 100 rectangle in py, so track runs along y = 0
        // and hidden_track along y = 50. Neither hidden_track nor shy has the vis attribute, which
        // makes them the invisible ones.
        kx::test::WriteFile("clips/scene.xml",
                            std::string_view(R"(<?xml version="1.0"?><Clip id="scene" x="0" y="0" w="200" h="100">
  <path id="track" py="0 0 100 0 100 100 0 100" closed="0" vis="true">
    <p p1="0.3333333 0" p2="0 0" a="0 0"/><p p1="1 0" p2="0.6666667 0" a="1 0"/>
  </path>
  <path id="hidden_track" py="0 0 100 0 100 100 0 100" closed="0">
    <p p1="0.3333333 0.5" p2="0 0.5" a="0 0.5"/><p p1="1 0.5" p2="0.6666667 0.5" a="1 0.5"/>
  </path>
  <image id="rider" vis="true" path="track" snap="true" at="1">
    <kp t="0" k="0" itpl="true" c="-1"/><kp t="1000" k="1" c="-1"/>
  </image>
  <image id="shy" path="hidden_track" snap="true"><kp t="0" k="0.5" c="-1"/></image>
  <clip id="nest" clip_id="leaf" vis="true"/>
</Clip>)"));
        kx::test::WriteFile("clips/leaf.xml", std::string_view(R"(<?xml version="1.0"?><Clip id="leaf" w="40" h="20">
  <image id="l" vis="true"><kp t="0" cf="3"/><kp t="100"/></image></Clip>)"));
        kx::test::WriteFile(
            "clips/loop_a.xml",
            std::string_view(
                R"(<?xml version="1.0"?><Clip id="loop_a" w="10" h="10"><clip id="b" clip_id="loop_b" vis="true"/></Clip>)"));
        // Two views of loop_a, so that the loop is met twice when loop_a is loaded.
        kx::test::WriteFile("clips/loop_b.xml",
                            std::string_view(R"(<?xml version="1.0"?><Clip id="loop_b" w="10" h="10">
  <clip id="a" clip_id="loop_a" vis="true"/><clip id="a2" clip_id="loop_a" vis="true"/></Clip>)"));
        CClipsLoader::Instance().Load();
    }
    void TearDown() override
    {
        // The switch is static and would carry over into the tests that follow.
        CClip::SetLoadInvisibleObjects(true);
        CClipsLoader::Instance().Release();
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log;
};

// Covers three loads into one clip: with reset, without it, and with an unknown id.
TEST_F(ClipTest, LoadCreatesPlayingObjectsAndResetsTheClip)
{
    CClip clip;
    // Set before loading to show that the load puts the position back to 0, 0.
    clip.SetPos({5, 5});
    ASSERT_TRUE(clip.Load("scene")) << log.Text();
    EXPECT_EQ(clip.GetClipId().view(), "scene");
    EXPECT_EQ(clip.GetSize(), Vector<float>(200, 100));
    EXPECT_EQ(clip.GetViewSize(), Vector<float>(200, 100));
    EXPECT_EQ(clip.GetPos(), Vector<float>(0, 0));
    // The rider, shy and nest; the two paths are kept in a list of their own.
    ASSERT_EQ(clip.GetObjects().size(), 3u);
    EXPECT_EQ(clip.GetPaths().size(), 2u);
    for (const auto& object : clip.GetObjects())
        EXPECT_EQ(object->GetAnimationState(), CClipObject::AnimationStatePlaying) << object->GetId().c_str();
    EXPECT_EQ(clip.FindObject("track"), nullptr); // path objects are not searched
    ASSERT_NE(clip.FindObject("rider"), nullptr);
    EXPECT_STREQ(clip.FindObject("nest")->GetType(), "clip");

    // The rider snaps to its path: its key points give a parameter along it.
    clip.MoveTime(500);
    // The key points take k from 0 to 1 in 1000 ms, so at 500 ms it is 0.5 and the rider is at x =
    // 50, half of the track.
    EXPECT_NEAR(clip.FindObject("rider")->GetPos().X, 50, 0.1f);
    EXPECT_NEAR(clip.FindObject("shy")->GetPos().Y, 50, 0.1f);

    // Without reset the clip keeps what was set on it.
    clip.SetPos({1, 2});
    clip.SetSize({3, 4});
    clip.SetAngle(0.5f);
    clip.SetColor(kx::graphics::Color(9, 9, 9, 9));
    ASSERT_TRUE(clip.Load("leaf", false));
    // The size stays 3 x 4 although leaf declares 40 x 20.
    EXPECT_EQ(std::make_tuple(clip.GetPos(), clip.GetSize(), clip.GetAngle(), clip.GetColor().a),
              std::make_tuple(Vector<float>(1, 2), Vector<float>(3, 4), 0.5f, int16_t(9)));

    // An unknown id leaves an empty clip and the rest as it was.
    EXPECT_FALSE(clip.Load("nothing"));
    // The objects of leaf are gone, yet the size is still 3 x 4: a load that finds no clip does
    // not reach the reset.
    EXPECT_TRUE(clip.GetObjects().empty());
    EXPECT_EQ(clip.GetSize(), Vector<float>(3, 4));
}

// An object left out must not take its path along, even when the path itself is not marked
// visible.
TEST_F(ClipTest, InvisibleObjectsAreLeftOutButTheirPathsStay)
{
    CClip::SetLoadInvisibleObjects(false);
    CClip clip;
    ASSERT_TRUE(clip.Load("scene"));
    EXPECT_EQ(clip.FindObject("shy"), nullptr);
    // The rider and the nested clip remain.
    EXPECT_EQ(clip.GetObjects().size(), 2u);
    ASSERT_NE(clip.FindPath("hidden_track"), nullptr);
    EXPECT_EQ(clip.FindPath(""), nullptr);
}

// A copied object has to be tied to the path of the same id in its new clip. If it kept the
// pointer into the source, it would follow the wrong path and be left dangling once the source is
// gone.
TEST_F(ClipTest, CopiesFollowTheirOwnPaths)
{
    CClip source;
    ASSERT_TRUE(source.Load("scene"));
    CClip copy(source);
    CClipObject* rider = copy.FindObject("rider");
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->GetPath(), copy.FindPath("track"));
    EXPECT_NE(rider->GetPath(), source.FindPath("track"));
    // Moving the copy's path moves the copy's rider only.
    copy.FindPath("track")->SetPos({0, 30});
    copy.MoveTime(500);
    source.MoveTime(500);
    // The copy's track was moved down by 30 and the source's was not, so the same 500 ms give y =
    // 30 here and y = 0 there.
    EXPECT_NEAR(rider->GetPos().Y, 30, 0.1f);
    EXPECT_NEAR(source.FindObject("rider")->GetPos().Y, 0, 0.1f);

    CClip assigned;
    // Assignment has to tie the paths anew just as the copy constructor does.
    assigned = copy;
    EXPECT_EQ(assigned.FindObject("rider")->GetPath(), assigned.FindPath("track"));
}

TEST_F(ClipTest, ClipViewObjectMapsItselfOntoItsNestedClip)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("scene"));
    auto* view = dynamic_cast<CClipViewObject*>(clip.FindObject("nest"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetClipId().view(), "leaf");
    EXPECT_EQ(view->GetClip().GetObjects().size(), 1u);
    // The rectangle is x, y, width and height. Its 100 x 40 differs from leaf's own 40 x 20, so
    // the size below can only come from this call.
    view->SetPoly(kx::misc::Poly4FromRect({-50, -20, 100, 40}));
    EXPECT_EQ(view->GetClip().GetSize(), Vector<float>(100, 40));
    const kx::misc::Poly<4> poly = view->GetPoly();
    // Corners come back in the order top left, top right, bottom right, bottom left.
    EXPECT_EQ(poly.Points[0], Vector<float>(-50, -20));
    EXPECT_EQ(poly.Points[1], Vector<float>(50, -20));
    EXPECT_EQ(poly.Points[2], Vector<float>(50, 20));
    EXPECT_EQ(poly.Points[3], Vector<float>(-50, 20));
    view->ResetPoly();
    // Back to the size that leaf declares.
    EXPECT_EQ(view->GetClip().GetSize(), Vector<float>(40, 20));
    view->SetFlipFlags(3);
    view->SetCustomFlags(5);
    EXPECT_EQ(view->GetClip().GetFlipFlags(), 3);
    // Flip flags are passed on to the nested clip, but custom flags given to a view do not stick:
    // 5 was set and 0 is read.
    EXPECT_EQ(view->GetCustomFlags(), 0);
    EXPECT_EQ(clip.FindObject("rider")->GetCustomFlags(), 0);

    // Stopping and playing the outer clip must reach the objects inside the nested one.
    clip.Stop();
    EXPECT_EQ(view->GetClip().GetObjects()[0]->GetAnimationState(), CClipObject::AnimationStateStopped);
    clip.Play();
    EXPECT_EQ(view->GetClip().GetObjects()[0]->GetAnimationState(), CClipObject::AnimationStatePlaying);
}

// loop_a holds loop_b, which holds loop_a twice. Loading must end at the repeated id instead of
// recursing without limit.
TEST_F(ClipTest, ClipThatContainsItselfStopsWithALogLine)
{
    CClip clip;
    ASSERT_TRUE(clip.Load("loop_a"));
    auto* b = dynamic_cast<CClipViewObject*>(clip.FindObject("b"));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->GetClip().GetObjects().size(), 2u);
    // The view of the inner loop_a exists, but its clip was left empty.
    EXPECT_TRUE(dynamic_cast<CClipViewObject&>(*b->GetClip().GetObjects()[0]).GetClip().GetObjects().empty());
    // One line for each of the two views in loop_b.
    EXPECT_EQ(log.Count("Clip 'loop_a' contains itself"), 2);
    CClip copy(clip); // copies stay finite too
    EXPECT_EQ(copy.GetObjects().size(), 1u);
}

// Every clip in the chain has a different id, so the check for a clip containing itself cannot end
// it; only the depth limit can.
TEST_F(ClipTest, DeepNestingOfDistinctClipsStopsAtAFixedDepth)
{
    // Four clips more than the limit, so that the chain is cut by the limit and not by running out
    // of files.
    for (int i = 0; i < CClip::MaxNestingDepth + 4; ++i)
        kx::test::WriteFile("clips/deep" + std::to_string(i) + ".xml",
                            "<?xml version=\"1.0\"?><Clip id=\"deep" + std::to_string(i) +
                                "\" w=\"1\" h=\"1\"><clip id=\"n\" clip_id=\"deep" + std::to_string(i + 1) +
                                "\" vis=\"true\"/></Clip>");
    // SetUp loaded the store before these files were written, so it has to be loaded again.
    CClipsLoader::Instance().Load();
    CClip clip;
    ASSERT_TRUE(clip.Load("deep0"));
    int depth = 0;
    const CClip* level = &clip;
    // Walks down through the single view in each clip until one has no objects, counting the views
    // passed.
    while (!level->GetObjects().empty()) {
        level = &dynamic_cast<const CClipViewObject&>(*level->GetObjects()[0]).GetClip();
        ++depth;
    }
    EXPECT_EQ(depth, CClip::MaxNestingDepth);
    // The 16 is written out in the expected text, so it has to change together with the number the
    // log prints.
    EXPECT_EQ(log.Count("is nested deeper than 16 clips"), 1);
}

} // namespace
