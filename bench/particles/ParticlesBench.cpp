// 20 particle systems of 512 live particles each, updated and drawn every frame in a 1024 x 768 window, against the
// same number of particles moved by a plain loop (gravity, spin) and drawn one quad at a time through the renderer in
// the same run, against the systems' frames drawn straight through OpenGL in one draw a frame (the driver's floor),
// and against the same effect in the other engine. Every side draws the same whole cycles of the effect, and the
// sides take turns (ours, then raw, then the other engine, then ours again); prints each turn's figures and the best
// of each side: particles per second (updated and drawn), frames per second, and their ratios.
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/particles/bench_particles [systems]
// [cycles] [turns]

#include "bench/common/BenchWindow.h"
#include "bench/common/ChildRun.h"
#include "bench/common/LoveRun.h"
#include "bench/common/RawGl.h"
#include "bench/common/ScratchGame.h"

#include "anim/particles/ParticleSystem.h"
#include "anim/particles/ParticlesLoader.h"
#include "core/misc/Location.h"
#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"
#include "graphics/imagelib/ImageLib.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/core/SourceDir.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace kx;
using Clock = std::chrono::steady_clock;

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr int Particles = 512;
constexpr uint32_t FrameMs = 16;
// Five: on a machine whose host has other work, a spell of a few seconds slowed every frame of some turns by a
// fifth, and of three turns one side's best could still fall in such a spell.
constexpr int Rounds = 5;
// Unmeasured frames before each side's timing, as bench::TimedFrames and the love side have them.
constexpr int WarmUpFrames = 5;
// One cycle of the effect: every particle lives 4 s and a full system has room for a birth only when one dies, so
// the births come in a wave every 4 s, and a frame's cost swings by a third with the wave (young particles are large
// and crowd the emitter). Each side draws whole cycles, so that each draws the same frames whatever its speed.
constexpr int CycleFrames = 4000 / FrameMs;
// Frames of the systems recorded for the raw side, spread evenly over the cycle; each is drawn for its share of the
// cycle's frames there.
constexpr int Snapshots = 10;
constexpr int PlainFrames = 100;

// A spark texture and one continuous, additive effect that keeps 512 particles alive, in a scratch game folder.
bool PrepareContent(core::CTextureDeclarations& declarations)
{
    if (!bench::MakeScratchGame("particles", "particle_spark.png", "spark", declarations))
        return false;
    std::ofstream("properties/particle.xml")
        << "<?xml version=\"1.0\"?><particles><particle id=\"bench\" tex_id=\"spark\" flags=\"2560\" emiter_type=\"1\" "
           "emiter_size=\"60 20\" spread=\"6.28\" start_speed_min=\"20\" start_speed_max=\"60\" grav_min=\"5\" "
           "grav_max=\"10\" life_time_min=\"4000\" life_time_max=\"4000\" emission=\"600\" max_life_particles=\"512\" "
           "size=\"1 0.8 0.5 0.5 0.2\" spin=\"0 2 4 1 0\" start_color=\"-21976\" mid_color=\"-587209126\" "
           "end_color=\"16727060\" var_color=\"0\" base_var_color=\"0\"/></particles>";
    misc::anim::CParticlesLoader::Instance().Load();
    return misc::anim::CParticlesLoader::Instance().Find("bench") != nullptr;
}

struct Result {
    double fps = 0;
    double updated = 0; // particles per second of update time
    double drawn = 0;   // particles per second of frame time
};

// Runs warm-up frames, then the given number of frames: update() then draw() each frame; count() gives the particles
// drawn per frame. The first frames are not measured, as on the raw and love sides: the first draw of a kind of quad
// builds the driver's programs for it (a few hundred milliseconds in Mesa's software rasteriser), which is no frame's
// cost. A frame whose draws are recorded (record(i) gives where) is run as the others but not timed.
template <class Update, class Draw, class Count, class Record>
Result Run(graphics::CRenderer& renderer, int frames, Update update, Draw draw, Count count, Record record)
{
    double updateSeconds = 0, frameSeconds = 0, particles = 0;
    int timed = 0;
    const auto frame = [&](std::vector<graphics::RecordedDraw>* recording) {
        const auto start = Clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
        const auto u = Clock::now();
        update();
        const double updating = std::chrono::duration<double>(Clock::now() - u).count();
        if (!renderer.BeginScene())
            return false;
        renderer.Clear(graphics::Color(255, 0, 0, 0));
        renderer.SetDrawRecording(recording);
        draw();
        renderer.SetDrawRecording(nullptr);
        renderer.EndScene();
        if (!recording) {
            updateSeconds += updating;
            frameSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            particles += count();
            ++timed;
        }
        return true;
    };
    for (int i = 0; i < WarmUpFrames; ++i)
        if (!frame(nullptr))
            return {};
    updateSeconds = frameSeconds = particles = 0;
    timed = 0;
    for (int i = 0; i < frames; ++i)
        if (!frame(record(i)))
            return {};
    if (timed == 0 || frameSeconds <= 0)
        return {};
    return {timed / frameSeconds, updateSeconds > 0 ? particles / updateSeconds : 0, particles / frameSeconds};
}

misc::Vector<float> Place(int i)
{
    return {float(100 + (i * 197) % (Width - 200)), float(100 + (i * 131) % (Height - 200))};
}

// The obvious way: a particle moved by Euler steps under gravity, turned and drawn as a tinted quad. Aligned to its
// size: from the heap's 16-byte alignment every other particle could straddle two cache lines, and the loop ran a
// third slower in the processes whose vector started so.
struct alignas(32) PlainParticle {
    misc::Vector<float> pos, vel;
    float angle, spin, size;
    uint32_t age;
};

// One turn in a process of its own: the systems and the plain loop in the engine's window, then one frame's quads
// of the systems through OpenGL once that window has closed.
struct Turn {
    bool ok = false;
    Result ours, loop;
    double rawFps = 0;
    // Particles per second of updates alone, one after another with no drawing between.
    double oursAlone = 0, loopAlone = 0;
};

// Particles per second of frames of each side's update alone, after 10 unmeasured ones. A cycle of updates takes a
// few milliseconds, so one stretch of it is at the mercy of a single preemption of the process: each side runs several
// cycles in a row, and its fastest counts.
template <class UpdateA, class UpdateB>
std::pair<double, double> UpdatesAlone(UpdateA a, double particlesA, UpdateB b, double particlesB, int frames)
{
    constexpr int Cycles = 15;
    const auto cycle = [frames](auto& update) {
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i)
            update();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto fastest = [&](auto& update) {
        for (int i = 0; i < 10; ++i)
            update();
        double best = 1e30;
        for (int i = 0; i < Cycles; ++i)
            best = std::min(best, cycle(update));
        return best;
    };
    const double bestA = fastest(a);
    const double bestB = fastest(b);
    return {particlesA * frames / bestA, particlesB * frames / bestB};
}

Turn MeasureTurn(int systems, int cycles)
{
    Turn turn;
    bench::RawGlScene raw;
    raw.width = Width;
    raw.height = Height;
    raw.additive = true;
    {
        bench::CBenchWindow window("kx particles", Width, Height);
        if (!window.Ready())
            return {};
        graphics::CRenderer& renderer = window.Renderer();
        core::CTextureDeclarations declarations;
        if (!PrepareContent(declarations)) {
            std::fprintf(stderr, "cannot prepare the effect and its texture (see the log)\n");
            return {};
        }
        std::vector<std::unique_ptr<graphics::CParticleSystem>> engine;
        for (int i = 0; i < systems; ++i) {
            engine.push_back(std::make_unique<graphics::CParticleSystem>(core::CTimeManager::Instance().AttachTimer()));
            engine.back()->LoadById("bench");
            engine.back()->SetLocation(Place(i));
            // Filled up to the limit before timing starts.
            engine.back()->FastForward(2000, FrameMs);
        }
        const auto step = [&] {
            for (auto& system : engine)
                system->Step(FrameMs);
        };
        // The systems' frames recorded as the device receives them, evenly over each cycle.
        std::vector<std::vector<graphics::RecordedDraw>> recorded(size_t(Snapshots) * size_t(cycles));
        constexpr int Spacing = CycleFrames / Snapshots;
        const int frames = CycleFrames * cycles;
        turn.ours = Run(
            renderer, frames, step,
            [&] {
                for (auto& system : engine)
                    system->Render(renderer);
            },
            [&] {
                double n = 0;
                for (auto& system : engine)
                    n += system->GetLifeParticlesCount();
                return n;
            },
            [&](int i) {
                const int k = i / Spacing;
                return i % Spacing == Spacing / 2 && k < int(recorded.size()) ? &recorded[size_t(k)] : nullptr;
            });
        for (const auto& frame : recorded) {
            for (const graphics::RecordedDraw& draw : frame)
                raw.vertices.insert(raw.vertices.end(), draw.vertices.begin(), draw.vertices.end());
            raw.frameEnds.push_back(raw.vertices.size());
        }
        raw.repeat = Spacing;

        const graphics::CTexture* texture = core::CTextureManager::Instance().GetItem("spark");
        std::vector<PlainParticle> plain(size_t(systems) * Particles);
        for (size_t i = 0; i < plain.size(); ++i) {
            const float a = float(i) * 2.399f;
            const misc::Vector<float> at = Place(int(i / Particles));
            plain[i] = {{at.X, at.Y},          {std::sin(a) * 40, -std::cos(a) * 40}, a, 0.001f * float(i % 7), 0.8f,
                        uint32_t(i * 7 % 4000)};
        }
        const float w = float(texture->GetWidth()) / 2, h = float(texture->GetHeight()) / 2;
        const auto move = [&] {
            const float s = FrameMs / 1000.0f;
            for (size_t i = 0; i < plain.size(); ++i) {
                PlainParticle& p = plain[i];
                p.age += FrameMs;
                if (p.age > 4000) {
                    // Reborn at its emitter.
                    p.pos = Place(int(i / Particles));
                    p.age = 0;
                }
                p.vel.Y += 8 * s;
                p.pos = {p.pos.X + p.vel.X * s, p.pos.Y + p.vel.Y * s};
                p.angle += p.spin * FrameMs;
            }
        };
        // The plain loop's frames all cost the same (its particles' ages are spread evenly): fewer of them do.
        turn.loop = Run(
            renderer, PlainFrames, move,
            [&] {
                renderer.PushBlendMode();
                renderer.SetBlendMode(graphics::BlendAdditive);
                for (const PlainParticle& p : plain) {
                    const misc::Location location(
                        p.pos, misc::Poly4FromRect({-w * p.size, -h * p.size, 2 * w * p.size, 2 * h * p.size}),
                        p.angle);
                    renderer.RenderTexture(texture, location.GetPoly(), 0u, graphics::Color(255, 255, 200, 90));
                }
                renderer.PopBlendMode();
            },
            [&] { return double(plain.size()); }, [](int) { return nullptr; });
        double live = 0;
        for (auto& system : engine)
            live += system->GetLifeParticlesCount();
        std::tie(turn.oursAlone, turn.loopAlone) = UpdatesAlone(step, live, move, double(plain.size()), frames);
    }
    misc::imagelib::DecodedImage spark;
    if (raw.vertices.empty() ||
        !misc::imagelib::LoadImage(std::string(kx::test::SourceDir()) + "/samples/demo/gfx/particle_spark.png", spark))
        return {};
    raw.textureWidth = int(spark.width);
    raw.textureHeight = int(spark.height);
    raw.pixels.assign(spark.pixels.get(), spark.pixels.get() + size_t(spark.width) * spark.height);
    turn.rawFps = bench::BestRawGl(raw, 0, 1);
    turn.ok = turn.ours.fps > 0 && turn.loop.fps > 0 && turn.rawFps > 0;
    return turn;
}

} // namespace

int main(int argc, char** argv)
{
    const int systems = argc > 1 ? std::atoi(argv[1]) : 20;
    const int cycles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    const int turns = argc > 3 ? std::max(1, std::atoi(argv[3])) : Rounds;
    // The same effect in the other engine's particle systems, the same spark picture and the same frames.
    const std::vector<std::string> loveScene = {"particles", std::to_string(systems),
                                                std::string(kx::test::SourceDir()) +
                                                    "/samples/demo/gfx/particle_spark.png",
                                                "frames=" + std::to_string(CycleFrames * cycles), "0"};
    std::printf("%d particle systems of %d live particles each, %dx%d window; %d turns of each side, each %d frames "
                "(%d cycle%s of the effect)\n",
                systems, Particles, Width, Height, turns, CycleFrames * cycles, cycles, cycles > 1 ? "s" : "");
    std::printf("turn  systems/s  plain/s  raw/s  love/s  new/raw  new/love  updates alone (within frames)\n");
    // Each figure's best turn: other work on the machine only ever makes a turn slower. The sides take turns, so
    // that a busy spell of the machine falls on each side alike.
    Turn best;
    double bestLove = 0;
    for (int round = 0; round < turns; ++round) {
        Turn turn;
        if (!bench::RunInChild([&] { return MeasureTurn(systems, cycles); }, &turn) || !turn.ok) {
            std::fprintf(stderr, "turn %d failed\n", round + 1);
            continue;
        }
        const double love = bench::RunLove(loveScene, 1);
        std::printf("%4d  %9.1f  %7.1f  %5.1f  %6.1f  %7.2f  %8.2f  %.2f (%.2f)\n", round + 1, turn.ours.fps,
                    turn.loop.fps, turn.rawFps, love, turn.ours.fps / turn.rawFps, love > 0 ? turn.ours.fps / love : 0,
                    turn.oursAlone / turn.loopAlone, turn.ours.updated / turn.loop.updated);
        std::fflush(stdout);
        best.ok = true;
        for (auto [b, t] : {std::pair{&best.ours, &turn.ours}, std::pair{&best.loop, &turn.loop}}) {
            b->fps = std::max(b->fps, t->fps);
            b->updated = std::max(b->updated, t->updated);
            b->drawn = std::max(b->drawn, t->drawn);
        }
        best.rawFps = std::max(best.rawFps, turn.rawFps);
        best.oursAlone = std::max(best.oursAlone, turn.oursAlone);
        best.loopAlone = std::max(best.loopAlone, turn.loopAlone);
        bestLove = std::max(bestLove, love);
    }
    if (!best.ok)
        return 1;
    const Result& ours = best.ours;
    const Result& loop = best.loop;
    std::printf("best turn of each side:\n");
    std::printf("              particles/s updated   particles/s drawn   frames/s\n");
    std::printf("systems       %19.0f   %17.0f   %8.1f\n", ours.updated, ours.drawn, ours.fps);
    std::printf("plain loop    %19.0f   %17.0f   %8.1f\n", loop.updated, loop.drawn, loop.fps);
    std::printf("ratio systems/plain: update %.2f, drawn %.2f, frame rate %.2f\n", ours.updated / loop.updated,
                ours.drawn / loop.drawn, ours.fps / loop.fps);
    std::printf("updates alone, no drawing between: systems %.0f, plain loop %.0f particles/s; ratio %.2f\n",
                best.oursAlone, best.loopAlone, best.oursAlone / best.loopAlone);
    std::printf("raw: the systems' frames (%d of each cycle, recorded as the device receives them) in one draw a frame "
                "through OpenGL, nothing around them: %.1f frames/s; new/raw %.2f\n",
                Snapshots, best.rawFps, ours.fps / best.rawFps);
    if (bestLove > 0)
        std::printf("love particle systems: %.1f frames/s; new/love %.2f; love/raw %.2f\n", bestLove,
                    ours.fps / bestLove, bestLove / best.rawFps);
    else
        std::printf("love: not installed or its run failed, no comparison\n");
    return 0;
}
