// 500 clips of one image object with 20 key points each, updated and drawn every frame in a 1024 x 768 window, against
// the same animation worked out by a plain loop (find the two key points, interpolate, draw the quad cut to the clip's
// rectangle, so both sides draw the same picture) in the same run.
// Prints microseconds per clip update and frames per second of both, the best of five interleaved turns of each, and
// their ratios.
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/clips/bench_clips [clips] [seconds]

#include "anim/Clip.h"
#include "anim/ClipsLoader.h"
#include "bench/common/BenchWindow.h"
#include "bench/common/ScratchGame.h"
#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kx;
using Clock = std::chrono::steady_clock;

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr int KeyPoints = 20;
constexpr int StepMs = 100;

struct Key {
    float t, x, y, angle, size;
    graphics::Color color;
};

// The key points of the benchmark's one clip: a wandering, turning, pulsing, tinted sprite.
std::vector<Key> Keys()
{
    std::vector<Key> keys;
    for (int i = 0; i < KeyPoints; ++i) {
        const float a = float(i) * 0.7f;
        keys.push_back({float(i * StepMs), 40 + 30 * std::cos(a), 40 + 30 * std::sin(a * 1.3f), a, 12 + 6 * std::sin(a),
                        graphics::Color(255, 128 + i * 6, 255 - i * 6, 200)});
    }
    return keys;
}

std::string ClipXml(const std::vector<Key>& keys)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<Clips><Clip id=\"bench\" x=\"0\" y=\"0\" w=\"80\" h=\"80\">"
                      "<image id=\"sprite\" i_id=\"sprite\" vis=\"true\" at=\"1\">";
    for (const Key& k : keys) {
        const uint32_t c = uint32_t(k.color.a) << 24 | uint32_t(k.color.r) << 16 | uint32_t(k.color.g) << 8 | k.color.b;
        char buffer[256];
        std::snprintf(buffer, sizeof buffer,
                      "<kp t=\"%d\" itpl=\"true\" p=\"%g %g\" a=\"%g\" py=\"%g %g %g %g %g %g %g %g\" c=\"%d\"/>",
                      int(k.t), k.x, k.y, k.angle, -k.size, -k.size, k.size, -k.size, k.size, k.size, -k.size, k.size,
                      int32_t(c));
        xml += buffer;
    }
    return xml + "</image></Clip></Clips>\n";
}

// The sprite texture and the clip declarations in a scratch game folder.
bool PrepareContent(const std::vector<Key>& keys, core::CTextureDeclarations& declarations)
{
    if (!bench::MakeScratchGame("clips", "clip_ball.png", "sprite", declarations))
        return false;
    std::ofstream("properties/clips.xml") << ClipXml(keys);
    misc::anim::CClipsLoader::Instance().Load();
    return misc::anim::CClipsLoader::Instance().FindClip("bench") != nullptr;
}

struct Result {
    double fps = 0;
    double updateUs = 0; // per clip
};

constexpr int Turns = 5;

// The best turn so far: the highest frame rate and the shortest update time.
void Keep(Result& best, const Result& turn)
{
    best.fps = std::max(best.fps, turn.fps);
    if (turn.fps > 0 && (best.updateUs == 0 || turn.updateUs < best.updateUs))
        best.updateUs = turn.updateUs;
}

// Runs frames for the given time: update(i) for every clip, then draw(i) for every clip, each frame.
template <class Update, class Draw>
Result Run(graphics::CRenderer& renderer, int clips, double seconds, Update update, Draw draw)
{
    double updateSeconds = 0;
    int frames = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    while (frames < 10 || elapsed < seconds) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
        core::CTimeManager::Instance().Update();
        const auto u = Clock::now();
        for (int i = 0; i < clips; ++i)
            update(i);
        updateSeconds += std::chrono::duration<double>(Clock::now() - u).count();
        if (!renderer.BeginScene())
            return {};
        renderer.Clear(graphics::Color(255, 0, 0, 0));
        for (int i = 0; i < clips; ++i)
            draw(i);
        renderer.EndScene();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return {frames / elapsed, updateSeconds * 1e6 / (double(frames) * clips)};
}

misc::Vector<float> Place(int i) { return {float(40 + (i * 97) % (Width - 80)), float(40 + (i * 61) % (Height - 80))}; }

} // namespace

int main(int argc, char** argv)
{
    const int clips = argc > 1 ? std::atoi(argv[1]) : 500;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    bench::CBenchWindow window("kx clips", Width, Height);
    if (!window.Ready())
        return 1;
    int status = 0;
    {
        graphics::CRenderer& renderer = window.Renderer();
        const std::vector<Key> keys = Keys();
        core::CTextureDeclarations declarations;
        if (!PrepareContent(keys, declarations)) {
            std::fprintf(stderr, "cannot prepare the clip and its texture (see the log)\n");
            status = 1;
        } else {
            // The engine: clips loaded from their declaration, each started at its own time.
            std::vector<misc::anim::CClip> engine(static_cast<size_t>(clips));
            for (int i = 0; i < clips; ++i) {
                engine[size_t(i)].Load("bench");
                engine[size_t(i)].SetPos(Place(i));
                engine[size_t(i)].SetTime(i * 37 % (KeyPoints * StepMs));
            }
            const auto engineUpdate = [&](int i) { engine[size_t(i)].Update(); };
            const auto engineDraw = [&](int i) { engine[size_t(i)].Draw(&renderer); };

            // The plain loop: the same key points, looked up and interpolated by hand, the quad drawn directly.
            const graphics::CTexture* texture = core::CTextureManager::Instance().GetItem("sprite");
            struct State {
                misc::Poly<4> poly;
                graphics::Color color;
            };
            std::vector<State> states(static_cast<size_t>(clips));
            const int period = (KeyPoints - 1) * StepMs;
            const auto plainUpdate = [&](int i) {
                const int t = (core::CTimeManager::Instance().GetTime() + i * 37) % period;
                int k = 0;
                while (k + 2 < KeyPoints && keys[size_t(k + 1)].t <= float(t))
                    ++k;
                const Key& a = keys[size_t(k)];
                const Key& b = keys[size_t(k + 1)];
                const float f = (float(t) - a.t) / (b.t - a.t);
                const float x = a.x + (b.x - a.x) * f, y = a.y + (b.y - a.y) * f;
                const float angle = a.angle + (b.angle - a.angle) * f, s = a.size + (b.size - a.size) * f;
                misc::Location location({x, y}, misc::Poly4FromRect({-s, -s, 2 * s, 2 * s}), angle);
                State& state = states[size_t(i)];
                state.poly = location.GetPoly();
                state.color = graphics::Color(a.color.a, a.color.r + int((b.color.r - a.color.r) * f),
                                              a.color.g + int((b.color.g - a.color.g) * f), a.color.b);
            };
            // Cut to the clip's own 80 x 80 rectangle, as the clip is: the same picture.
            const auto plainDraw = [&](int i) {
                const misc::Vector<float> p = Place(i);
                renderer.PushState();
                renderer.ApplyMatrix(misc::MatrixTranslation(p.X - 40, p.Y - 40));
                renderer.SetClipPoly(misc::Poly4FromRect({0, 0, 80, 80}));
                renderer.RenderTexture(texture, states[size_t(i)].poly, 0u, states[size_t(i)].color);
                renderer.PopState();
            };

            // Five interleaved turns of each, the best of each side kept, so a busy machine disturbs the ratio less.
            Result ours, plain;
            for (int turn = 0; turn < Turns; ++turn) {
                Keep(ours, Run(renderer, clips, seconds / Turns, engineUpdate, engineDraw));
                Keep(plain, Run(renderer, clips, seconds / Turns, plainUpdate, plainDraw));
            }

            std::printf("%d clips, one image object with %d key points each, %dx%d window\n", clips, KeyPoints, Width,
                        Height);
            std::printf("              us/clip update   frames/s\n");
            std::printf("clips         %14.3f   %8.1f\n", ours.updateUs, ours.fps);
            std::printf("plain loop    %14.3f   %8.1f\n", plain.updateUs, plain.fps);
            std::printf("ratio clips/plain: update time %.2f, frame rate %.2f\n",
                        plain.updateUs > 0 ? ours.updateUs / plain.updateUs : 0.0,
                        plain.fps > 0 ? ours.fps / plain.fps : 0.0);
        }
    }
    return status;
}
