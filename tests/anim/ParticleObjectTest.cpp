// Particle objects of clips: the base size and the polygon driving emission and emitter size, following and attached
// emitters, custom flags as pulses that resume, restart and clear the effect, and the declared advance time.

#include "ClipFixtures.h"
#include "ParticleFixtures.h"

#include "anim/Clip.h"
#include "anim/particles/ParticleObject.h"
#include "core/time/Timer.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

using kx::misc::Poly4FromRect;
using kx::misc::anim::CClip;
using kx::misc::anim::CClipsLoader;
using kx::misc::anim::CParticleObject;
using kx::misc::anim::CParticlesLoader;

// Checks how a clip's particle object drives the particle system it holds. Each test runs in a
// scratch folder with the effect "fx" freshly loaded; most build objects directly, one gets its
// object from a loaded clip. Calls go to the object, and the results are read back through
// GetSystem(): emission, emitter size, position, pause state and live count. The counts follow
// from 10 particles per second, one per 100 ms, with lives of 5000 ms that outlast the times
// stepped here.
class ParticleObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::test::LoadParticlesXml(R"(<particle id="fx" flags="2048" emission="10" emiter_size="20 100" pos="5 6"
            life_time_min="5000" life_time_max="5000" max_life_particles="500"/>)");
    }
    void TearDown() override
    {
        // Both loaders are singletons, so what one test loads would still be there for the next
        // one without these releases.
        CClipsLoader::Instance().Release();
        CParticlesLoader::Instance().Release();
    }
    // As a fixture member it is built before SetUp and destroyed after TearDown, so the XML
    // written under a relative path lands in this folder.
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
};

TEST_F(ParticleObjectTest, NewObjectWithoutEffectHasNoResourceAndEmitsNothing)
{
    CParticleObject object;
    EXPECT_TRUE(object.GetResourceId().empty());
    EXPECT_STREQ(object.GetType(), "particle");
    object.Play();
    object.GetSystem().Step(1000);
    EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 0u);
    // Nothing is asserted here: the call passes by returning, with no device and no effect to
    // draw.
    object.Draw(nullptr);
}

TEST_F(ParticleObjectTest, PolygonScalesEmissionOrSpriteAgainstTheBaseSize)
{
    CParticleObject object("fx");
    EXPECT_EQ(object.GetResourceId().view(), "fx");
    EXPECT_EQ(object.GetBaseSize().X, 50) << "an emitter narrower than 50 counts as 50";
    EXPECT_EQ(object.GetBaseSize().Y, 100);

    // The rectangle is 100 x 100 and the base size 50 x 100, so the scale is 2 and 1. Emission
    // becomes 10 x 2 x 1 = 20 and the emitter width 20 x 2 = 40.
    object.SetPoly(Poly4FromRect({-50, -50, 100, 100}));
    EXPECT_EQ(object.GetScale().X, 2);
    EXPECT_EQ(object.GetScale().Y, 1);
    EXPECT_EQ(object.GetSystem().GetEmission(), 20) << "emission grows with the area";
    EXPECT_EQ(object.GetSystem().GetEmiterSize().X, 40);
    EXPECT_EQ(object.GetSystem().GetEmiterSize().Y, 100);

    // Now 100 x 200 gives scale 2 and 2, so emission is 10 x 4 = 40. Starting from the declared
    // 10, not from the previous 20, is what keeps repeated calls from compounding.
    object.SetPoly(Poly4FromRect({-50, -100, 100, 200}));
    EXPECT_EQ(object.GetSystem().GetEmission(), 40);
    EXPECT_EQ(object.GetPoly().Points[2].X, 50);
    EXPECT_EQ(object.GetPoly().Points[2].Y, 100);

    object.SetScaled(true);
    EXPECT_EQ(object.GetSystem().GetEmission(), 40) << "scaled and following: the sprites grow instead";
    EXPECT_EQ(object.GetSystem().GetEmiterSize().X, 40);
    object.SetFixEmit(false);
    EXPECT_EQ(object.GetSystem().GetEmission(), 10) << "scaled and attached: the draw transform scales";
    EXPECT_EQ(object.GetSystem().GetEmiterSize().X, 20);

    object.ResetPoly();
    EXPECT_EQ(object.GetScale().X, 1);
    EXPECT_EQ(object.GetScale().Y, 1);
}

TEST_F(ParticleObjectTest, FollowingEmitterMovesAndTurnsWithTheObjectAttachedOneStays)
{
    CParticleObject object("fx");
    object.SetPos({50, 60});
    object.SetAngle(0.5f);
    EXPECT_EQ(object.GetSystem().GetPosition().X, 50);
    EXPECT_EQ(object.GetSystem().GetPosition().Y, 60);

    CParticleObject attached("fx");
    // Switched off before the move, so the emitter still stands at the declared x of 5 when the
    // object goes to 50.
    attached.SetFixEmit(false);
    attached.SetPos({50, 60});
    EXPECT_EQ(attached.GetPos().X, 50);
    EXPECT_EQ(attached.GetSystem().GetPosition().X, 5) << "the emitter keeps its declared place";

    // A copy runs on its own timer.
    CParticleObject copy(object);
    EXPECT_NE(copy.GetSystem().GetTimer(), object.GetSystem().GetTimer());
    EXPECT_EQ(copy.GetSystem().GetPosition().X, 50);
}

TEST_F(ParticleObjectTest, CustomFlagsPulseResumeRestartAndClear)
{
    CParticleObject object("fx");
    object.SetPoly(object.GetPoly());
    // At 10 particles per second, 500 ms of advance give the 5 particles expected below after each
    // start, resume and restart.
    object.SetAdvanceTime(500);
    object.Play();
    EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 5u) << "a (re)start advances the effect by 500 ms";
    EXPECT_EQ(object.GetSystem().GetTimer()->GetTime(), 500u);

    object.SetCustomFlags(4);
    EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 0u) << "clear";
    EXPECT_TRUE(object.GetSystem().IsPaused());
    object.SetCustomFlags(2);
    EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 0u) << "a paused effect does not restart";
    object.SetCustomFlags(1);
    EXPECT_FALSE(object.GetSystem().IsPaused()) << "resume";
    EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 5u) << "advanced by the advance time";
    // Adds another 1000 ms of emission, so that the 5 counted after the restart can only come from
    // a reset and a new advance, not from an ignored pulse.
    object.GetSystem().Step(1000);
    object.SetCustomFlags(2);
    EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 5u) << "restart from a reset";
    EXPECT_EQ(object.GetCustomFlags(), 2);

    // Not playing (a new object is stopped): a pulse only releases one pause of the effect's timer.
    CParticleObject idle("fx");
    idle.SetPoly(idle.GetPoly());
    idle.SetAdvanceTime(500);
    // Pauses of the system add up, so two of them need two releases. The value 7 sets the clear,
    // restart and resume bits together, yet takes back just one pause and advances nothing.
    idle.GetSystem().Pause(true);
    idle.GetSystem().Pause(true);
    idle.SetCustomFlags(7);
    EXPECT_TRUE(idle.GetSystem().IsPaused());
    EXPECT_EQ(idle.GetSystem().GetLifeParticlesCount(), 0u);
    // Even a value with no bit set releases a pause, which frees the second one.
    idle.SetCustomFlags(0);
    EXPECT_FALSE(idle.GetSystem().IsPaused());
}

TEST_F(ParticleObjectTest, NegativeDeclaredAdvanceTimeCountsAsNone)
{
    // The key point that resumes the effect keeps the clip's start from advancing it: the time is read as loaded,
    // then the resume advances it. The polygon is the base size: emission stays at 10 per second.
    struct Case {
        const char* declared;
        uint32_t advance;
        uint32_t particles;
    };
    // Read as unsigned, -1 would be 4294967295 ms. The lowest 32-bit integer is included because
    // negating it overflows.
    const Case cases[] = {{"500", 500, 5}, {"0", 0, 0}, {"-1", 0, 0}, {"-2147483648", 0, 0}};
    for (const Case& c : cases) {
        kx::test::LoadClipsXml(std::string(R"(<Clip id="c" w="100" h="100"><particle id="p" p_id="fx" vis="true")") +
                               R"( py="-25 -50 25 -50 25 50 -25 50" adv_time=")" + c.declared +
                               R"("><kp t="0" cf="1"/></particle></Clip>)");
        CClip clip;
        ASSERT_TRUE(clip.Load("c")) << c.declared;
        auto* object = dynamic_cast<CParticleObject*>(clip.FindObject("p"));
        ASSERT_NE(object, nullptr) << c.declared;
        // A fatal check, so a wrongly read time ends the test before the resume below would
        // advance the effect by it.
        ASSERT_EQ(object->GetAdvanceTime(), c.advance) << c.declared;
        object->SetCustomFlags(1);
        EXPECT_EQ(object->GetSystem().GetLifeParticlesCount(), c.particles) << c.declared;
    }
}

TEST_F(ParticleObjectTest, PausedObjectFreezesItsEffectUntilItPlaysAgain)
{
    CParticleObject object("fx");
    object.Play();
    object.Pause();
    // The second pause must not reach the system, whose pauses add up: one Play() has to be enough
    // to run the effect again.
    object.Pause();
    EXPECT_TRUE(object.GetSystem().IsPaused());
    object.Play();
    EXPECT_FALSE(object.GetSystem().IsPaused()) << "one pause taken back, however often the clip was paused";
    object.Pause();
    object.Stop();
    EXPECT_FALSE(object.GetSystem().IsPaused());
    object.Play();
    EXPECT_FALSE(object.GetSystem().IsPaused());
}

TEST_F(ParticleObjectTest, AdditiveBlendIsTheSystemsFlag)
{
    CParticleObject object("fx");
    EXPECT_FALSE(object.IsAdditiveBlend());
    object.SetAdditiveBlend(true);
    EXPECT_TRUE(object.GetSystem().GetFlags() & 0x200);
    // 0x800 is the 2048 declared in the effect's XML, so setting the blend bit must leave it in
    // place.
    EXPECT_TRUE(object.GetSystem().GetFlags() & 0x800) << "other flags stay";
    object.SetAdditiveBlend(false);
    EXPECT_FALSE(object.IsAdditiveBlend());
}

} // namespace
