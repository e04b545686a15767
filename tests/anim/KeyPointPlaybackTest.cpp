// Key-point playback of clip objects: animation types and directions at chosen times, interpolation, custom-flag
// pulses, sound points through the recording audio double, the clock and the degenerate declarations.

#include "ClipFixtures.h"

#include "core/time/TimeManager.h"
#include "tests/support/core/HandClock.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace {

using namespace kx::misc::anim;
using kx::test::ProbeObject;

class NoPaths final : public CClipObject::LoadPathHelper {
public:
    CPathObject* FindPath(const ClipId&) const override { return nullptr; }
};

class KeyPointPlaybackTest : public ::testing::Test {
protected:
    void TearDown() override { CClipsLoader::Instance().Release(); }

    // One object declared with the given attributes and children, loaded into a probe.
    std::unique_ptr<ProbeObject> Object(const std::string& attributes, const std::string& children)
    {
        kx::test::LoadClipsXml("<Clip id=\"c\"><image id=\"o\" " + attributes + ">" + children + "</image></Clip>");
        auto object = std::make_unique<ProbeObject>();
        const ClipBase* clip = CClipsLoader::Instance().FindClip("c");
        EXPECT_NE(clip, nullptr);
        if (clip)
            object->Load(clip->FirstObject(), NoPaths());
        return object;
    }
    // Plays from 0 to t in frames of 10 ms, as the clip's update would.
    static void PlayFrames(CClipObject& o, int to, int from = 0)
    {
        for (int t = from; t <= to; t += 10)
            o.MoveTime(t, true);
        o.MoveTime(to, true);
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::CLogCapture log;
};

const std::string ThreeKeys = "<kp t=\"0\" p=\"0 0\" itpl=\"true\"/><kp t=\"100\" p=\"10 0\" itpl=\"true\"/>"
                              "<kp t=\"200\" p=\"30 0\" itpl=\"true\"/>";

TEST_F(KeyPointPlaybackTest, TypesAndDirectionsAtChosenTimes)
{
    struct Case {
        int type, direction, time;
        float x;
        int getTime;
    };
    const Case cases[] = {
        // Once: the key points in order, then the last one holds.
        {0, 0, 50, 5, 50},
        {0, 0, 150, 20, 150},
        {0, 0, 200, 30, 200},
        {0, 0, 250, 30, 200},
        // Loop: right after the last key point the first one comes at the same time base.
        {1, 0, 250, 5, 50},
        {1, 0, 300, 10, 100},
        {1, 0, 399, 29.8f, 199},
        {1, 0, 400, 0, 200},
        // PingPong: back through the key points in the second half of the period.
        {2, 0, 250, 20, 150},
        {2, 0, 350, 5, 50},
        {2, 0, 450, 5, 50},
        // Backward: from the last key point to the first.
        {0, 1, 50, 20, 150},
        {0, 1, 150, 5, 50},
        {0, 1, 250, 0, 0},
        {1, 1, 250, 20, 150},
        {2, 1, 250, 5, 50},
    };
    for (const Case& c : cases) {
        const std::string attributes =
            "at=\"" + std::to_string(c.type) + "\" ad=\"" + std::to_string(c.direction) + "\"";
        auto frames = Object(attributes, ThreeKeys);
        frames->Play();
        PlayFrames(*frames, c.time);
        EXPECT_NEAR(frames->pos.X, c.x, 0.01f) << c.type << "/" << c.direction << " at " << c.time;
        EXPECT_EQ(frames->GetTime(), c.getTime) << c.type << "/" << c.direction << " at " << c.time;
        // One jump applies everything reached on the way and ends in the same state.
        auto jump = Object(attributes, ThreeKeys);
        jump->Play();
        jump->MoveTime(c.time, true);
        EXPECT_NEAR(jump->pos.X, c.x, 0.01f) << "jump " << c.type << "/" << c.direction << " at " << c.time;
    }
}

// Each frame continues the walk over the key points where the last one ended; a copy taken just before the frame has
// no such walk and goes from the first key point. Both must end in the same state, having pulsed the same flags,
// whatever the steps: small, across a period, backward, or after the time was set or a key point changed.
TEST_F(KeyPointPlaybackTest, FramesThatContinueTheLastWalkMatchAWalkFromTheFirstKeyPoint)
{
    const std::string keySets[] = {
        "<kp t=\"0\" p=\"0 0\" cf=\"1\" itpl=\"true\"/><kp t=\"100\" p=\"10 5\" a=\"1\" cf=\"2\" itpl=\"true\"/>"
        "<kp t=\"130\" p=\"20 0\" c=\"-1\" cf=\"4\"/><kp t=\"300\" p=\"40 9\" cf=\"8\" itpl=\"true\"/>",
        // The first key point after 0, two at one time, and one out of order.
        "<kp t=\"40\" p=\"3 0\" cf=\"1\" itpl=\"true\"/><kp t=\"90\" p=\"6 1\" cf=\"2\" itpl=\"true\"/>"
        "<kp t=\"90\" p=\"8 2\" cf=\"4\" itpl=\"true\"/><kp t=\"70\" p=\"1 1\" cf=\"8\" itpl=\"true\"/>"
        "<kp t=\"250\" p=\"9 9\" cf=\"16\" itpl=\"true\"/>",
    };
    // Mostly a frame's worth, now and then a jump.
    const int steps[] = {0, 1, 7, 13, 16, 16, 17, 20, 33, 50, 99, 130, 301, 620, -30, -200};
    for (const std::string& keys : keySets)
        for (int type = 0; type < 3; ++type)
            for (int direction = 0; direction < 2; ++direction) {
                const std::string attributes =
                    "at=\"" + std::to_string(type) + "\" ad=\"" + std::to_string(direction) + "\"";
                auto o = Object(attributes, keys);
                o->Play();
                int t = 0;
                uint32_t seed = 12345;
                KeyPoint* changeable = nullptr;
                for (int frame = 0; frame < 400; ++frame) {
                    seed = seed * 1103515245u + 12345u;
                    t = std::max(0, t + steps[(seed >> 16) % std::size(steps)]);
                    if (frame == 150)
                        o->SetTime(t, true);
                    if (frame == 250)
                        o->SetAnimationType((type + 1) % 3);
                    // Key points handed out to be changed may change any frame later.
                    if (frame == 300)
                        changeable = o->GetPrivateKeyPoints();
                    if (frame == 320)
                        for (int i = 0; i < o->GetKeyPointCount(); ++i)
                            changeable[i].t = changeable[i].t * 3 / 2;
                    std::unique_ptr<ProbeObject> fresh(static_cast<ProbeObject*>(o->Clone()));
                    o->MoveTime(t, true);
                    fresh->MoveTime(t, true);
                    const std::string where = attributes + " frame " + std::to_string(frame) + " at " +
                                              std::to_string(t) + " keys " + keys.substr(0, 20);
                    ASSERT_EQ(o->pos, fresh->pos) << where;
                    ASSERT_EQ(o->poly.Points[0], fresh->poly.Points[0]) << where;
                    ASSERT_EQ(o->angle, fresh->angle) << where;
                    ASSERT_EQ(std::make_tuple(o->color.r, o->color.g, o->color.b, o->color.a),
                              std::make_tuple(fresh->color.r, fresh->color.g, fresh->color.b, fresh->color.a))
                        << where;
                    ASSERT_EQ(o->custom, fresh->custom) << where;
                    ASSERT_EQ(o->pulses, fresh->pulses) << where;
                }
            }
}

TEST_F(KeyPointPlaybackTest, PeriodAndAnimationTime)
{
    auto o = Object("", ThreeKeys);
    EXPECT_EQ(o->GetPeriodTime(), 200);
    o->SetAnimationType(CClipObject::AnimationTypePingPong);
    EXPECT_EQ(o->GetPeriodTime(), 400);
    o->SetAnimationType(7); // ignored, like negative values
    o->SetAnimationType(-1);
    EXPECT_EQ(o->GetAnimationType(), CClipObject::AnimationTypePingPong);
    o->SetAnimationDirection(2);
    EXPECT_EQ(o->GetAnimationDirection(), CClipObject::AnimationDirectionForward);
    o->SetTime(0, false);
    EXPECT_EQ(o->GetTime(), 0);
    o->SetTime(400, false);
    EXPECT_EQ(o->GetTime(), 0); // PingPong at a whole period is back at the start
    o->SetAnimationType(CClipObject::AnimationTypeLoop);
    EXPECT_EQ(o->GetTime(), 200); // a whole number of loops shows the end, not 0

    // A ping-pong whose last key point is past half the int range keeps the longest period an int tells,
    // and plays on.
    auto late = Object(R"(at="2")", "<kp t=\"0\" p=\"0 0\"/><kp t=\"2000000000\" p=\"10 0\"/>");
    EXPECT_EQ(late->GetPeriodTime(), INT32_MAX);
    late->Play();
    late->MoveTime(1000, true);
    EXPECT_EQ(late->GetTime(), 1000);

    auto none = Object("", "");
    none->SetTime(100, true);
    EXPECT_EQ(none->GetTime(), 0);
    EXPECT_EQ(none->GetPeriodTime(), 0);
    none->Pause();
    EXPECT_EQ(none->GetAnimationState(), CClipObject::AnimationStateStopped);
}

TEST_F(KeyPointPlaybackTest, PositionPolygonAngleAndColourInterpolate)
{
    auto o = Object("", "<kp t=\"0\" p=\"0 0\" py=\"0 0 10 0 10 10 0 10\" a=\"0\" c=\"-1\" fl=\"1\" itpl=\"true\"/>"
                        "<kp t=\"100\" p=\"100 50\" py=\"0 0 20 0 20 20 0 20\" a=\"2\" c=\"-16777216\" fl=\"2\"/>");
    o->Play();
    PlayFrames(*o, 50);
    EXPECT_EQ(o->pos, kx::misc::Vector<float>(50, 25));
    EXPECT_EQ(o->poly.Points[2], kx::misc::Vector<float>(15, 15));
    EXPECT_FLOAT_EQ(o->angle, 1.0f);
    EXPECT_EQ(std::make_tuple(o->color.r, o->color.g, o->color.b, o->color.a), std::make_tuple(127, 127, 127, 255));
    EXPECT_EQ(o->flip, 1); // the earlier key point's flips until the next is reached
    PlayFrames(*o, 100, 60);
    EXPECT_EQ(o->pos, kx::misc::Vector<float>(100, 50));
    EXPECT_EQ(o->flip, 2);

    // Without "itpl" a key point holds its values until the next one is reached.
    auto held = Object("", "<kp t=\"0\" p=\"0 0\"/><kp t=\"100\" p=\"100 50\"/>");
    held->Play();
    PlayFrames(*held, 90);
    EXPECT_EQ(held->pos, kx::misc::Vector<float>(0, 0));
    held->MoveTime(100, true);
    EXPECT_EQ(held->pos, kx::misc::Vector<float>(100, 50));
}

TEST_F(KeyPointPlaybackTest, CustomFlagsPulseOnceAtEachKeyPoint)
{
    auto o = Object("at=\"1\"", "<kp t=\"0\" cf=\"1\" itpl=\"true\"/><kp t=\"100\" cf=\"2\" itpl=\"true\"/>"
                                "<kp t=\"200\" itpl=\"true\"/>");
    o->Play();
    PlayFrames(*o, 150);
    EXPECT_EQ(o->custom, 0); // between key points the flags are 0
    PlayFrames(*o, 590, 160);
    EXPECT_EQ(o->pulses, std::vector<int>({1, 2, 1, 2, 1, 2}));
}

TEST_F(KeyPointPlaybackTest, StoppedObjectShowsTheStateAtItsTimeWithoutSound)
{
    kx::test::RecordingSounds sounds;
    sounds.declared["step"] = {1000, 1};
    auto o = Object("", ThreeKeys + "<sd k=\"0\" id=\"step\"/><sd k=\"100\" id=\"step\"/>");
    o->Stop();
    o->SetTime(150, true);
    EXPECT_FLOAT_EQ(o->pos.X, 20);
    o->SetTime(500, true); // after the last key point: its values
    EXPECT_FLOAT_EQ(o->pos.X, 30);
    EXPECT_TRUE(sounds.calls.empty());
}

TEST_F(KeyPointPlaybackTest, MoveTimeStartsSoundsAtTheirOffsetsAndSetTimeOnlyAtTheExactTime)
{
    kx::test::RecordingSounds sounds;
    sounds.declared["step"] = {1000, 1};
    sounds.declared["long"] = {10000, 1};
    const std::string keys = "<kp t=\"0\"/><kp t=\"1000\"/><kp t=\"4700\"/><kp t=\"5000\"/>"
                             "<sd k=\"0\" id=\"step\"/><sd k=\"1000\" id=\"long\"/><sd k=\"1000\" id=\"step\"/>"
                             "<sd k=\"4700\" id=\"step\"/><sd k=\"5000\" id=\"missing\"/>";
    const size_t before = CClipObject::RegisteredSoundCount();
    {
        auto o = Object("", keys);
        o->Play();
        o->MoveTime(5000, true);
        // "step" at 0 would be over; "long" goes in 4 s; of two sounds at 1000 only the first; "step" 300 ms in.
        EXPECT_EQ(sounds.calls, std::vector<std::string>({"play long", "position long 4000", "play step",
                                                          "position step 300", "play missing"}));
        EXPECT_EQ(CClipObject::RegisteredSoundCount(), before + 2);
        sounds.calls.clear();

        o->Pause();
        o->Pause();
        o->Play();
        EXPECT_EQ(sounds.calls, std::vector<std::string>({"pause long", "pause step", "pause long", "pause step",
                                                          "resume long", "resume step"}));
        sounds.calls.clear();
        o->DisableSounds(true);
        o->SetTime(0, true); // no new sound while disabled
        o->DisableSounds(false);
        EXPECT_EQ(sounds.calls,
                  std::vector<std::string>({"volume long 0", "volume step 0", "volume long 80", "volume step 80"}));
        sounds.calls.clear();
        sounds.live.erase(2); // "step" ended by itself
    }
    // Destruction stops what is still playing; the finished one is only forgotten.
    EXPECT_EQ(sounds.calls, std::vector<std::string>({"stop long"}));
    EXPECT_EQ(CClipObject::RegisteredSoundCount(), before);

    sounds.calls.clear();
    auto exact = Object("", keys);
    exact->Play();
    exact->SetTime(5000, true);
    EXPECT_EQ(sounds.calls, std::vector<std::string>({"play missing"}));

    // The first pass of a played object starts the first key point's sound from its start.
    sounds.calls.clear();
    auto first = Object("", keys);
    first->Play();
    first->UpdateIfTimeChanged();
    EXPECT_EQ(sounds.calls, std::vector<std::string>({"play step"}));
}

TEST_F(KeyPointPlaybackTest, PauseTwiceThenPlayResumesTheClock)
{
    auto o = Object("", ThreeKeys);
    o->Play();
    o->MoveTime(40, true);
    o->Pause();
    o->Pause();
    EXPECT_EQ(o->GetAnimationState(), CClipObject::AnimationStatePaused);
    kx::core::CTimeManager& time = kx::core::CTimeManager::Instance();
    kx::test::CHandClock clock(time);
    time.Update();
    clock.Advance(30);
    time.Update();
    EXPECT_EQ(o->GetLocalTime(), 40);
    o->Play();
    EXPECT_EQ(o->GetAnimationState(), CClipObject::AnimationStatePlaying);
    clock.Advance(30);
    time.Update();
    EXPECT_EQ(o->GetLocalTime(), 70);

    o->Stop();
    EXPECT_EQ(o->GetLocalTime(), 0);
    EXPECT_EQ(o->GetAnimationState(), CClipObject::AnimationStateStopped);
}

TEST_F(KeyPointPlaybackTest, DegenerateDeclarationsNeitherHangNorDivideByZero)
{
    const std::pair<const char*, std::string> cases[] = {
        {"at=\"1\"", "<kp t=\"0\" p=\"1 1\" itpl=\"true\"/><kp t=\"0\" p=\"2 2\" itpl=\"true\"/>"},
        {"at=\"2\"", "<kp t=\"0\" p=\"1 1\" itpl=\"true\"/><kp t=\"0\" p=\"2 2\" itpl=\"true\"/>"},
        {"at=\"1\" ad=\"1\"", "<kp t=\"300\" p=\"1 1\" itpl=\"true\"/><kp t=\"100\" p=\"2 2\" itpl=\"true\"/>"},
        {"", "<kp t=\"0\" p=\"1 1\" itpl=\"true\"/><kp t=\"100\" p=\"2 2\" itpl=\"true\"/>"
             "<kp t=\"100\" p=\"3 3\" itpl=\"true\"/><kp t=\"200\" p=\"4 4\" itpl=\"true\"/>"},
    };
    for (const auto& [attributes, keys] : cases) {
        auto o = Object(attributes, keys);
        o->Play();
        PlayFrames(*o, 1000);
        EXPECT_TRUE(std::isfinite(o->pos.X) && std::isfinite(o->pos.Y)) << attributes << keys;
        o->Stop();
        for (int t : {0, 50, 100, 150})
            o->SetTime(t, true);
        EXPECT_TRUE(std::isfinite(o->pos.X)) << attributes << keys;
        EXPECT_EQ(o->GetTime() >= 0, true);
    }

    // Before the start nothing is reached.
    auto early = Object("", "<kp t=\"0\" p=\"7 7\"/><kp t=\"100\" p=\"9 9\"/>");
    early->Play();
    early->SetTime(-50, true);
    EXPECT_EQ(early->pos, kx::misc::Vector<float>(0, 0));
    early->MoveTime(0, true);
    EXPECT_EQ(early->pos, kx::misc::Vector<float>(7, 7));
}

TEST_F(KeyPointPlaybackTest, EditedKeyPointsArePrivateToTheObject)
{
    auto o = Object("", ThreeKeys);
    EXPECT_EQ(static_cast<const CClipObject&>(*o).FindKeyPoint(150), nullptr);
    KeyPoint* kp = o->FindKeyPoint(100);
    ASSERT_NE(kp, nullptr);
    kp->pos.X = 50;
    std::unique_ptr<CClipObject> copy(o->Clone());
    o->Play();
    o->MoveTime(100, true);
    EXPECT_FLOAT_EQ(o->pos.X, 50);
    EXPECT_FLOAT_EQ(o->GetDeclaration()->KeyPoints()[1].pos.X, 10); // the image is untouched
    EXPECT_FLOAT_EQ(copy->FindKeyPoint(100)->pos.X, 50);            // a copy keeps its own copy
}

} // namespace
