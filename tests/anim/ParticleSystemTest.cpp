// The particle system and its emission: the particle limit, fast-forwarding, moving the emitter, the emission
// accumulator and bursts, where and when particles are born, the emitter shapes, the values drawn from the shared
// random sequence in their fixed order, and motion.

#include "ParticleFixtures.h"

#include "core/misc/Random.h"
#include "core/time/Timer.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using kx::graphics::CParticleSystem;
using Particle = CParticleSystem::Particle;

// Builds small effects from XML attributes, steps them by hand and compares particle counts, the
// accumulator and single particle fields with values worked out in the tests. Step() takes its
// frame time as an argument, so the results do not depend on the clock; the timer matters for
// FastForward() and Update(). Tests that compare drawn values set the seed of the random sequence
// first, since all systems draw from the same one. The loaded effects live in a singleton store
// that is released after each test.
class ParticleSystemTest : public ::testing::Test {
protected:
    void TearDown() override { kx::misc::anim::CParticlesLoader::Instance().Release(); }
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
};

TEST_F(ParticleSystemTest, LimitFollowsLifeEmissionAndDeclaredMaximum)
{
    struct Case {
        const char* attributes;
        int limit;
        float raisedEmission;
        int raisedLimit;
    };
    // The first limit is 100 per second over the shorter life of 1 s, times 1.5, which is 150; at
    // 200 per second it is 300. The second row is capped by its declared 100, the third by 512
    // although 2000 is declared. Without a declared maximum the limit stays 0. A burst takes its
    // emission rounded down, 20.7 to 20.
    const Case cases[] = {
        {R"(life_time_max="2000" system_life_time="1000" emission="100" max_life_particles="1000")", 150, 200, 300},
        {R"(life_time_max="2000" system_life_time="1000" emission="100" max_life_particles="100")", 100, 200, 100},
        {R"(flags="2048" life_time_max="4000" emission="200" max_life_particles="2000")", 512, 400, 512},
        {R"(flags="2048" life_time_max="4000" emission="200")", 0, 400, 0},
        {R"(flags="4096" emission="20.7" max_life_particles="100")", 20, 50, 50},
        {R"(life_time_max="1000" system_life_time="3000" emission="-10" max_life_particles="100")", 512, 0, 512},
    };
    for (const Case& c : cases) {
        CParticleSystem system = kx::test::MakeSystem(c.attributes);
        EXPECT_EQ(system.GetLimit(), c.limit) << c.attributes;
        system.SetEmission(c.raisedEmission);
        EXPECT_EQ(system.GetLimit(), c.raisedLimit) << c.attributes;
        // A much lower emission would give a smaller limit, so this tells a limit that only grows
        // from one that is recomputed.
        system.SetEmission(1);
        EXPECT_EQ(system.GetLimit(), c.raisedLimit) << "the limit only grows: " << c.attributes;
    }
}

TEST_F(ParticleSystemTest, LoadByIdFailuresAreLoggedAndChangeNothing)
{
    CParticleSystem system = kx::test::MakeSystem(R"(emission="5" tex_id="missing")");
    // Capturing starts after the effect was first loaded, so the texture message checked below
    // must come from the second load of "fx".
    kx::test::CLogCapture log;
    EXPECT_FALSE(system.LoadById("nothing"));
    EXPECT_TRUE(log.Contains("cannot load particle: nothing"));
    EXPECT_FALSE(system.LoadById(""));
    EXPECT_EQ(system.GetEmission(), 5);
    // A missing texture is logged but does not make the load fail, unlike an unknown or empty id.
    EXPECT_TRUE(system.LoadById("fx"));
    EXPECT_TRUE(log.Contains("texture not found: missing"));
}

TEST_F(ParticleSystemTest, FastForwardRunsWholeStepsThenTheRestAndSetsTheTimer)
{
    // One particle per 10 ms of emission: the elapsed time counts the steps that ran.
    struct Case {
        uint32_t total, step, elapsed;
    };
    // The pairs are whole steps only, a remainder of 10, no time at all, and a step of 0, which
    // must still run the full 30 ms rather than loop forever or drop the time.
    for (const Case c : {Case{40, 20, 40}, Case{50, 20, 50}, Case{0, 20, 0}, Case{30, 0, 30}}) {
        CParticleSystem system = kx::test::MakeSystem(R"(flags="2048" emission="100" life_time_max="1000")");
        // Starting from 1000 shows that the total is added to the timer's time and does not
        // replace it.
        system.GetTimer()->SetTime(1000);
        system.FastForward(c.total, c.step);
        EXPECT_EQ(system.GetElapsed(), c.elapsed) << c.total << "/" << c.step;
        EXPECT_EQ(system.GetTimer()->GetTime(), 1000 + c.total) << c.total << "/" << c.step;
    }
    // Steps of 20, 20 and 10: with emission 50 per second one particle at 20 ms, one at 40 ms, none at 50 ms.
    CParticleSystem system =
        kx::test::MakeSystem(R"(flags="2048" emission="50" life_time_max="1000" max_life_particles="10")");
    system.FastForward(50, 20);
    EXPECT_EQ(system.GetLifeParticlesCount(), 2u);
    // Of the 50 ms run, the two births used 20 ms each, and the remaining 10 wait for the next
    // step.
    EXPECT_FLOAT_EQ(system.GetAccumulator(), 10);

    CParticleSystem noTimer(nullptr);
    noTimer.FastForward(100, 20);
    noTimer.Update();
    EXPECT_EQ(noTimer.GetElapsed(), 0u) << "without a timer nothing runs";
}

TEST_F(ParticleSystemTest, EmissionAccumulatesFrameTimeAndBurstsRoundDown)
{
    CParticleSystem steady =
        kx::test::MakeSystem(R"(flags="2048" emission="10" life_time_max="5000" max_life_particles="100")");
    int frames = 0;
    // The bound of 20 frames ends the loop if nothing is ever emitted.
    while (steady.GetLifeParticlesCount() == 0 && frames < 20) {
        steady.Step(16);
        ++frames;
    }
    EXPECT_EQ(frames, 7) << "112 ms reach the 100 ms interval in the seventh frame";
    // Seven frames of 16 ms are 112 ms; one birth takes 100 and 12 carry over.
    EXPECT_NEAR(steady.GetAccumulator(), 12, 1e-4);

    CParticleSystem stopped =
        kx::test::MakeSystem(R"(flags="34816" emission="10" life_time_max="5000" max_life_particles="100")");
    // These 320 ms would have given three particles. The accumulator stays at 0 too, so the
    // stopped time is not saved up for a later burst of births.
    for (int i = 0; i < 20; ++i)
        stopped.Step(16);
    EXPECT_EQ(stopped.GetLifeParticlesCount(), 0u);
    EXPECT_EQ(stopped.GetAccumulator(), 0);

    // A burst ignores IsStopEmit and the frame time; it emits again only after a reset.
    CParticleSystem burst = kx::test::MakeSystem(
        R"(flags="36864" emission="20.7" life_time_max="5000" life_time_min="5000" max_life_particles="100")");
    burst.Step(1);
    EXPECT_EQ(burst.GetLifeParticlesCount(), 20u);
    burst.Step(500);
    EXPECT_EQ(burst.GetLifeParticlesCount(), 20u);
    EXPECT_FALSE(burst.IsDead());
    burst.Reset();
    EXPECT_EQ(burst.GetLifeParticlesCount(), 0u);
    EXPECT_TRUE(burst.IsDead());
    burst.Step(1);
    EXPECT_EQ(burst.GetLifeParticlesCount(), 20u);

    // A finite emitter emits until its elapsed time reaches its life time, and is dead once its particles are gone.
    CParticleSystem finite = kx::test::MakeSystem(
        R"(emission="100" system_life_time="100" life_time_min="50" life_time_max="50" max_life_particles="100")");
    // One birth per 10 ms gives particles aged 0, 10, 20, 30 and 40. The next 50 ms make them 50
    // to 90 against a life of 50, so only the youngest survives.
    finite.Step(50);
    EXPECT_EQ(finite.GetLifeParticlesCount(), 5u);
    finite.Step(50);
    EXPECT_EQ(finite.GetLifeParticlesCount(), 1u) << "only the one of age 50 is left, and elapsed 100 emits nothing";
    EXPECT_FALSE(finite.IsDead());
    // At age 51 the last particle is past its life. The system is dead only now, since its own
    // life ran out in the step before while a particle was still alive.
    finite.Step(1);
    EXPECT_EQ(finite.GetLifeParticlesCount(), 0u);
    EXPECT_TRUE(finite.IsDead());
}

TEST_F(ParticleSystemTest, ParticlesOfOneFrameAreSpreadOverItsTimeAndTheEmitterPath)
{
    CParticleSystem system = kx::test::MakeSystem(
        R"(flags="2048" emission="40" life_time_min="1000" life_time_max="1000" max_life_particles="100" emiter_type="2")");
    // The first call sets the starting point and the second the end of the path, so the step sees
    // a move from 0 to 100.
    system.SetLocation(0, 0);
    system.SetLocation(100, 0);
    system.Step(100);
    ASSERT_EQ(system.GetLifeParticlesCount(), 4u);
    // 40 per second is one birth every 25 ms. The particle at index 0 is born at the frame's end
    // with age 0 at x 100; one aged 75 was born a quarter of the way along, at x 25.
    const float expectedX[] = {100, 75, 50, 25};
    for (int i = 0; i < 4; ++i) {
        const Particle& p = system.GetParticles()[i];
        EXPECT_EQ(p.age, 25 * i);
        EXPECT_FLOAT_EQ(p.position.X, expectedX[i]) << "point emitter: exactly on the emitter's path";
        EXPECT_FLOAT_EQ(p.position.Y, 0);
        EXPECT_EQ(p.origin.X, int16_t(expectedX[i]));
    }

    // Only offsets within the longest life are born: t = 0, 10 and 20 of 10 particles in 100 ms.
    CParticleSystem shortLived = kx::test::MakeSystem(
        R"(flags="2048" emission="100" life_time_min="20" life_time_max="20" max_life_particles="100")");
    // By the 1.5 factor of the limit test, 100 per second over 20 ms gives a limit of 3, the very
    // count expected here. Raising it leaves the lifetime as the only thing that can hold the
    // count down.
    shortLived.SetLimit(100);
    shortLived.Step(100);
    EXPECT_EQ(shortLived.GetLifeParticlesCount(), 3u);

    // The limit reached in the middle of a frame: the rest of that frame is dropped, not carried over.
    CParticleSystem limited = kx::test::MakeSystem(
        R"(flags="2048" emission="100" life_time_min="5000" life_time_max="5000" max_life_particles="3")");
    limited.Step(100);
    EXPECT_EQ(limited.GetLifeParticlesCount(), 3u);
    // Ten births were due and three fitted. Had the other seven stayed in the accumulator, they
    // would come out together as soon as room appeared.
    EXPECT_NEAR(limited.GetAccumulator(), 0, 1e-4);
}

TEST_F(ParticleSystemTest, EmitterShapesPlaceParticlesInsideOrOnTheOutline)
{
    // Emitter 40 x 20 centred on (100, 50), no turn: rectangle, ellipse, and both as outlines.
    struct Case {
        const char* name;
        int type;
        uint32_t flags;
    };
    const Case cases[] = {{"rectangle", 0, 0x800},
                          {"ellipse", 1, 0x800},
                          {"rectangle outline", 0, 0x1000800},
                          {"ellipse outline", 1, 0x1000800}};
    for (const Case& c : cases) {
        CParticleSystem system = kx::test::MakeSystem(
            "flags=\"" + std::to_string(c.flags) + "\" emiter_type=\"" + std::to_string(c.type) +
            R"(" emiter_size="40 20" pos="100 50" emission="1000" life_time_min="9000" life_time_max="9000" max_life_particles="400")");
        // One birth per millisecond gives 200 particles, under the maximum of 400, and their 9000
        // ms lives keep them all for the check.
        system.Step(200);
        ASSERT_EQ(system.GetLifeParticlesCount(), 200u) << c.name;
        for (uint32_t i = 0; i < system.GetLifeParticlesCount(); ++i) {
            // Offsets from the emitter's centre, so the bounds are the half sizes 20 and 10.
            const float x = system.GetParticles()[i].position.X - 100, y = system.GetParticles()[i].position.Y - 50;
            const bool outline = c.flags & 0x1000000;
            if (c.type == 0) {
                EXPECT_LE(std::fabs(x), 20.001f) << c.name;
                EXPECT_LE(std::fabs(y), 10.001f) << c.name;
                if (outline) {
                    // A point on the outline has one coordinate at its half size while the other
                    // is free, so either match is enough.
                    EXPECT_TRUE(std::fabs(std::fabs(x) - 20) < 1e-3f || std::fabs(std::fabs(y) - 10) < 1e-3f)
                        << c.name << " " << x << ", " << y;
                }
            } else {
                // The ellipse equation with half axes 20 and 10: r is 1 on the outline and less
                // inside.
                const float r = x * x / 400 + y * y / 100;
                EXPECT_LE(r, 1.001f) << c.name;
                if (outline) {
                    EXPECT_NEAR(r, 1, 1e-3f) << c.name;
                }
            }
        }
    }
}

TEST_F(ParticleSystemTest, FirstParticleTakesItsValuesFromTheRandomSequenceInOrder)
{
    CParticleSystem system = kx::test::MakeSystem(
        R"(flags="2048" emiter_type="0" emiter_size="40 20" pos="100 50" direction="0.3" spread="1" start_speed_min="10" start_speed_max="30" rad_acc_min="1" rad_acc_max="3" tang_acc_min="4" tang_acc_max="8" grav_min="-5" grav_max="5" life_time_min="800" life_time_max="1200" emission="1000" max_life_particles="10" start_color="-16777216" mid_color="-1" end_color="2130706432" var_color="-1" base_var_color="1073741824" size="1 2 3 0.5 0.25" spin="0.1 0.5 0.9 1 0.2")");
    kx::misc::SetBackgroundSoundsSeed(12345);
    // Records the draws the particle is going to get. Setting the same seed again before the step
    // makes the system draw these very values, so each r[n] below ties a field to its place in the
    // order.
    std::vector<float> r;
    for (int i = 0; i < 20; ++i)
        r.push_back(kx::misc::BackgroundSoundsRandom());
    kx::misc::SetBackgroundSoundsSeed(12345);
    // At 1000 per second, 1 ms gives a single birth at age 0, so the fields still hold their
    // starting values.
    system.Step(1);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1u);
    const Particle& p = system.GetParticles()[0];
    // Maps a draw of 0 to a and of 1 to b: a draw of 0.5 between 10 and 30 gives 20.
    const auto range = [](float t, float a, float b) { return t * (b - a) + a; };
    // Filled rectangle: y first, then x.
    EXPECT_NEAR(p.position.Y, 50 + r[0] * 20 - 10, 1e-4);
    EXPECT_NEAR(p.position.X, 100 + r[1] * 40 - 20, 1e-4);
    EXPECT_FLOAT_EQ(p.radialAcc, range(r[2], 1, 3));
    EXPECT_FLOAT_EQ(p.gravity, range(r[3], -5, 5));
    EXPECT_EQ(p.wind, 0) << "no draw for the wind without IsWind";
    EXPECT_FLOAT_EQ(p.tangentialAcc, range(r[4], 4, 8));
    // The spread is centred on the direction, so with 0.3 and 1 the angle runs from -0.2 to 0.8.
    // Angle 0 points towards negative y, hence the minus before the cosine.
    const float alpha = 0.3f - 0.5f + r[5] * 1;
    const float speed = range(r[6], 10, 30);
    EXPECT_NEAR(p.velocity.X, std::sin(alpha) * speed, 1e-4);
    EXPECT_NEAR(p.velocity.Y, -std::cos(alpha) * speed, 1e-4);
    EXPECT_EQ(p.life, uint16_t(range(r[7], 800, 1200)));
    // Base variation alpha 64 (r[8]), red, green, blue 0 (r[9..11]); then the start channels alpha, red, green, blue.
    const float dA = r[8] * 64;
    EXPECT_EQ(p.startColor[3], 255) << "255 plus the base variation saturates";
    // Colours are drawn alpha first but stored red, green, blue, alpha. r[12] is the start alpha's
    // draw and leaves no trace, because that channel already sits at 255.
    EXPECT_EQ(p.startColor[0], uint8_t(range(r[13], 0, 255)));
    EXPECT_EQ(p.startColor[1], uint8_t(range(r[14], 0, 255)));
    EXPECT_EQ(p.startColor[2], uint8_t(range(r[15], 0, 255)));
    EXPECT_EQ(p.midColor[0], 255);
    EXPECT_EQ(p.endColor[3], uint8_t(127 + dA));
    const float dS = r[16] * 0.25f;
    // The fourth size value says how far from start to mid the draw may reach: 0.5 of the way from
    // 1 to 2 is 1.5. For the spin below, 1 of the way from 0.1 to 0.5 is 0.5.
    EXPECT_FLOAT_EQ(p.size, range(r[17], 1, 1.5f) + dS);
    const float half = float(p.life) / 2;
    EXPECT_FLOAT_EQ(p.sizeRate1, ((2 + dS) - p.size) / half);
    // The base variation shifts the mid and end sizes alike, so it cancels out and leaves 3 - 2 =
    // 1 over the second half of the life.
    EXPECT_FLOAT_EQ(p.sizeRate2, 1 / half);
    const float dP = r[18] * 0.2f;
    EXPECT_FLOAT_EQ(p.angle, range(r[19], 0.1f, 0.5f) + dP);
    EXPECT_FLOAT_EQ(p.angleRate1, ((dP + 0.5f) - p.angle) / half);
    EXPECT_EQ(kx::misc::BackgroundSoundsSeed(), [] {
        kx::misc::SetBackgroundSoundsSeed(12345);
        for (int i = 0; i < 20; ++i)
            kx::misc::BackgroundSoundsRandom();
        return kx::misc::BackgroundSoundsSeed();
    }()) << "twenty draws per particle of this effect, no more";
}

TEST_F(ParticleSystemTest, MovingTheEmitterShiftsOriginsByWholePixelsCarriesAndTurns)
{
    CParticleSystem system = kx::test::MakeSystem(
        R"(flags="2048" emission="1000" emiter_type="2" life_time_min="9000" life_time_max="9000" max_life_particles="10")");
    system.SetLocation(10, 10);
    system.Step(3);
    ASSERT_EQ(system.GetLifeParticlesCount(), 3u);
    // Three moves of 0.6 px, each cut to whole pixels by itself. The fractions are not summed, so
    // the origin stays at 10 although the emitter is now at 11.8.
    for (int i = 0; i < 3; ++i)
        system.SetLocation(10 + 0.6f * float(i + 1), 10);
    EXPECT_EQ(system.GetParticles()[0].origin.X, 10) << "moves below a pixel never move the origins";
    // A move of 1.6 px shifts the origins by 1, from 10 to 11.
    system.SetLocation(13.4f, 10);
    EXPECT_EQ(system.GetParticles()[0].origin.X, 11);
    EXPECT_FLOAT_EQ(system.GetParticles()[0].position.X, 10) << "particles stay without IsMoveWithEmitter";

    // Both bits are added to the flags in place, so the particles already alive are carried by the
    // next move.
    system.SetFlags(system.GetFlags() | 0x800000 | 0x2000);
    system.SetLocation(13.4f, 20);
    EXPECT_FLOAT_EQ(system.GetParticles()[0].position.Y, 20) << "carried along with IsMoveWithEmitter";
    struct Turn {
        float dx, dy, angle;
    };
    const float pi = std::numbers::pi_v<float>;
    // Movement towards positive y is angle 0, towards negative y pi, and along x a quarter turn
    // either way.
    for (const Turn t : {Turn{0, 5, 0}, Turn{0, -5, pi}, Turn{5, 0, -pi / 2}, Turn{-5, 0, pi / 2}}) {
        const auto from = system.GetPosition();
        system.SetLocation(from.X + t.dx, from.Y + t.dy);
        // The turn shows in the next particle's spin, which starts at the movement angle (spin all 0).
        system.Step(1);
        // Each step of 1 ms appends a single particle, so the last index is the one born after the
        // move.
        const Particle& newest = system.GetParticles()[system.GetLifeParticlesCount() - 1];
        EXPECT_NEAR(newest.angle, t.angle, 1e-5) << t.dx << ", " << t.dy;
    }
}

TEST_F(ParticleSystemTest, MotionAgesParticlesSwitchesRatesAtHalfLifeAndRemovesTheDead)
{
    CParticleSystem system = kx::test::MakeSystem(
        R"(flags="2048" emission="1000" emiter_type="2" life_time_min="1000" life_time_max="1000" max_life_particles="10" size="0 1 0 0 0" grav_min="1000" grav_max="1000")");
    system.Step(1);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1u);
    // Stops further births, so the single particle stays at index 0 and the count shows its death.
    system.SetFlags(system.GetFlags() | kx::graphics::CParticleSystem::IsStopEmit);
    system.Step(499);
    // Size goes from 0 to 1 and back to 0 over 1000 ms, so the rates are 0.002 and -0.002 per ms.
    // At age 499 that makes 0.998.
    EXPECT_NEAR(system.GetParticles()[0].size, 0.998f, 1e-4) << "first half: towards the mid size";
    EXPECT_NEAR(system.GetParticles()[0].velocity.Y, 499, 1e-3) << "gravity in pixels per second squared";
    system.Step(1);
    // The age is advanced before the rate is chosen, so the step that reaches 500 already shrinks
    // the particle: 0.998 - 0.002 = 0.996.
    EXPECT_NEAR(system.GetParticles()[0].size, 0.996f, 1e-4) << "from age 500 of 1000: the second rates";
    system.Step(500);
    EXPECT_EQ(system.GetLifeParticlesCount(), 1u) << "an age equal to the life still lives";
    system.Step(1);
    EXPECT_EQ(system.GetLifeParticlesCount(), 0u);
}

TEST_F(ParticleSystemTest, EachParticleTakesTheRatesOfItsHalfLifeInFullGroupsAndWhenItsAgeWraps)
{
    // Bursts of 24 particles (three groups of eight), sizes followed one particle at a time: lives of 900 to 1100 ms
    // in 10 ms frames cross their halves in different frames, and lives of 65500 ms aged by 40 and then 30 seconds
    // wrap at 16 bits back into their first half.
    struct Case {
        const char* lives;
        std::vector<uint32_t> frames;
    };
    // The first row runs 700 ms, past the latest half life of 550 but short of the earliest death
    // at 900. In the second, 40000 is beyond the half of 32750, and 70000 wraps to 4464, back
    // below it.
    const Case cases[] = {
        {R"(life_time_min="900" life_time_max="1100")", std::vector<uint32_t>(70, 10)},
        {R"(life_time_min="65500" life_time_max="65500")", {40000, 30000}},
    };
    for (const Case& c : cases) {
        CParticleSystem system = kx::test::MakeSystem(
            std::string(R"(flags="36864" emission="24" max_life_particles="24" size="1 2 0 0 0" )") + c.lives);
        system.Step(1);
        ASSERT_EQ(system.GetLifeParticlesCount(), 24u) << c.lives;
        // Copies of the newborn particles, then moved on by the loop's own arithmetic and never
        // refreshed from the system, so an error in any frame shows.
        std::vector<Particle> expected;
        for (uint32_t i = 0; i < 24; ++i)
            expected.push_back(system.GetParticles()[i]);
        for (const uint32_t dt : c.frames) {
            system.Step(dt);
            for (uint32_t i = 0; i < 24; ++i) {
                Particle& e = expected[i];
                e.age = uint16_t(e.age + dt);
                // The new age picks one rate for the whole frame, even if the half life was
                // crossed partway through it.
                e.size += (e.age < e.life / 2u ? e.sizeRate1 : e.sizeRate2) * float(dt);
                const Particle p = system.GetParticles()[i];
                ASSERT_EQ(p.age, e.age) << c.lives << ", particle " << i;
                ASSERT_FLOAT_EQ(p.size, e.size) << c.lives << ", particle " << i << " at age " << p.age;
            }
        }
    }
}

TEST_F(ParticleSystemTest, PlainMotionMatchesTheFullMotionAndCopiesMoveOnAsTheirSource)
{
    // The same draws twice; the second effect's radial acceleration is too small to change any value, but it
    // takes the motion that works out the direction from the centre. Lives of 300 to 1200 ms in frames of 16 to
    // 20 ms: particles die and take the last one's place, and the live count is seldom a multiple of four.
    const std::string effect =
        R"(flags="2048" emiter_type="1" emiter_size="40 20" spread="6" start_speed_min="10" start_speed_max="30" grav_min="5" grav_max="15" life_time_min="300" life_time_max="1200" emission="300" max_life_particles="101" size="1 0.2 3 0.5 0.25" spin="0.1 0.5 0.9 1 0.2")";
    const auto run = [&](const std::string& attributes) {
        // The sequence is shared by all systems, so without setting the seed here the second run
        // would continue where the first one ended.
        kx::misc::SetBackgroundSoundsSeed(12345);
        CParticleSystem system = kx::test::MakeSystem(attributes);
        for (int frame = 0; frame < 120; ++frame) {
            system.Step(16 + frame % 5);
            // Moves the emitter in frames 0, 37, 74 and 111, so both runs also cover births along
            // a path.
            if (frame % 37 == 0)
                system.SetLocation(100 + float(frame), 100 - float(frame) / 3);
        }
        return system;
    };
    const CParticleSystem plain = run(effect);
    const CParticleSystem full = run(effect + R"( rad_acc_min="1e-30" rad_acc_max="1e-30")");
    // Compares exactly, without a tolerance, and index by index, so a different order after
    // removals counts as a difference too.
    const auto same = [](const CParticleSystem& a, const CParticleSystem& b) {
        if (a.GetLifeParticlesCount() != b.GetLifeParticlesCount())
            return ::testing::AssertionFailure()
                   << a.GetLifeParticlesCount() << " against " << b.GetLifeParticlesCount();
        for (uint32_t i = 0; i < a.GetLifeParticlesCount(); ++i) {
            const Particle p = a.GetParticles()[i], q = b.GetParticles()[i];
            if (p.position.X != q.position.X || p.position.Y != q.position.Y || p.velocity.X != q.velocity.X ||
                p.velocity.Y != q.velocity.Y || p.angle != q.angle || p.size != q.size || p.age != q.age)
                return ::testing::AssertionFailure()
                       << "particle " << i << " at " << p.position.X << ", " << p.position.Y << " against "
                       << q.position.X << ", " << q.position.Y;
        }
        return ::testing::AssertionSuccess();
    };
    // Two empty systems would also compare equal, so a good number of live particles is required
    // first.
    ASSERT_GT(plain.GetLifeParticlesCount(), 50u);
    EXPECT_NE(plain.GetLifeParticlesCount() % 4, 0u) << "the last group of four reaches past the live particles";
    EXPECT_TRUE(same(plain, full));

    // Without births, a copy steps on exactly as its source.
    CParticleSystem source = run(effect);
    // A birth in the source would take draws from the shared sequence that the copy then could not
    // get, and the two would drift apart.
    source.SetFlags(source.GetFlags() | CParticleSystem::IsStopEmit);
    CParticleSystem copy(source);
    // These 510 ms are less than the longest life of 1200 ms, so some particles can die on the way
    // while others remain to be compared.
    for (int frame = 0; frame < 30; ++frame) {
        source.Step(17);
        copy.Step(17);
    }
    EXPECT_TRUE(same(source, copy));
    EXPECT_GT(source.GetLifeParticlesCount(), 0u);
}

} // namespace
