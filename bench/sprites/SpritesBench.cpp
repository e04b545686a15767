// Frames per second of the renderer drawing N textured, rotated 64 x 64 sprites into a 1024 x 768 window, each
// size in a fresh process, with each frame split into our own code, time in GL calls and time waiting in present;
// against the same triangles drawn through OpenGL with nothing around them (the driver's own cost) and, when
// installed, the other engine drawing the same scene.
// Run under a display (for example xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/sprites/bench_sprites).

#include "bench/common/ChildRun.h"
#include "bench/common/LoveRun.h"
#include "bench/sprites/RawGlScene.h"
#include "bench/sprites/SpriteScene.h"
#include "bench/sprites/TimedDevice.h"
#include "graphics/Renderer.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "platform/FramePipeline.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kx;
using namespace kx::graphics;

constexpr int kWidth = bench::kSceneWidth;
constexpr int kHeight = bench::kSceneHeight;
// Runs of each path per size, the paths taking turns; the best of each is shown.
constexpr int kRounds = 3;
constexpr double kSecondsPerRun = 2.0;

class WindowHost final : public IRendererHost {
public:
    explicit WindowHost(SDL_Window* window) : m_window(window) {}
    void* GetWindowHandle() override { return m_window; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override
    {
        int x = 0, y = 0;
        SDL_GetWindowSize(m_window, &x, &y);
        w = uint32_t(x);
        h = uint32_t(y);
        return true;
    }
    void SetViewport(const misc::Rect<float>&, const misc::Vector<float>&) override {}
    void GetScreenMode(uint32_t& w, uint32_t& h) override
    {
        w = kWidth;
        h = kHeight;
    }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}

private:
    SDL_Window* m_window;
};

// Per frame, in milliseconds; ours is the frame less the time inside the device.
struct Result {
    bool ok = false;
    double fps = 0;
    double ourMs = 0;
    double glMs = 0;
    double presentMs = 0;
    double cpuMs = 0;  // processor time of every thread of the process (the rasteriser's included)
    double faults = 0; // minor page faults of the whole process
};

struct Usage {
    double cpuSeconds;
    long minorFaults;
};

Usage ProcessUsage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt};
}

Result Measure(CRenderer& renderer, const CTexture& texture, int count)
{
    std::vector<bench::Sprite> sprites = bench::MakeSprites(count);
    using Clock = std::chrono::steady_clock;
    auto frame = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
        if (!renderer.BeginScene()) {
            return false;
        }
        for (bench::Sprite& s : sprites) {
            s.angle += s.spin;
            renderer.PushMatrix();
            renderer.ApplyMatrix(misc::MatrixTranslation(s.x, s.y));
            renderer.ApplyMatrix(misc::MatrixRotation(s.angle));
            renderer.ApplyMatrix(misc::MatrixTranslation(-32, -32));
            renderer.RenderTexture(&texture, 0, 0, 0u, Color());
            renderer.PopMatrix();
        }
        return renderer.EndScene();
    };
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    const bench::DeviceTimes before = bench::TimedDeviceTotals();
    const Usage usageBefore = ProcessUsage();
    const auto start = Clock::now();
    int frames = 0;
    double seconds = 0;
    while (frames < 20 || seconds < kSecondsPerRun) {
        if (!frame()) {
            return {};
        }
        ++frames;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    const bench::DeviceTimes& after = bench::TimedDeviceTotals();
    Result r;
    r.ok = true;
    r.fps = frames / seconds;
    r.glMs = (after.glSeconds - before.glSeconds) * 1000 / frames;
    r.presentMs = (after.presentSeconds - before.presentSeconds) * 1000 / frames;
    r.ourMs = seconds * 1000 / frames - r.glMs - r.presentMs;
    const Usage usageAfter = ProcessUsage();
    r.cpuMs = (usageAfter.cpuSeconds - usageBefore.cpuSeconds) * 1000 / frames;
    r.faults = double(usageAfter.minorFaults - usageBefore.minorFaults) / frames;
    return r;
}

// One size on one path, from SDL start-up to shut-down, as a process of the game would do it.
Result MeasureProcess(int count)
{
    platform::KeepFrameMemoryMapped();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return {};
    }
    CDirect3DDevice::SetApiFactory([](uint32_t sdkVersion) -> platform::IGraphicsApi* {
        return new bench::CTimedApi(platform::CreateGraphicsApi(sdkVersion));
    });
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("kx sprites", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        return {};
    }
    Result result;
    {
        WindowHost host(window);
        CRenderer renderer;
        renderer.SetHost(&host);
        renderer.SetSourceResolution(kWidth, kHeight);
        renderer.InitWindow(false, true, kWidth, kHeight);
        platform::IGraphicsDevice* device = CDirect3DDevice::Instance().GetDevice();
        platform::IDeviceTexture* deviceTexture = nullptr;
        if (!device || platform::Failed(device->CreateTexture(64, 64, 1, 0, platform::Format::A8R8G8B8,
                                                              platform::Pool::Managed, &deviceTexture))) {
            std::fprintf(stderr, "no graphics device (see the log)\n");
        } else {
            CSurface surface(64, 64, 0);
            surface.AttachDeviceTexture(deviceTexture, 64 * 64 * 4);
            const std::vector<uint32_t> pixels = bench::SpritePixels();
            surface.UploadPixels(pixels.data());
            CTexture texture(&surface, 0, 0);
            result = Measure(renderer, texture, count);
        }
    }
    SDL_DestroyWindow(window);
    return result;
}

struct RawResult {
    bool ok = false;
    double fps = 0;
};

// The best of rounds runs of the raw GL scene, each in a fresh process; 0 when none ran.
double BestRawGl(int count, int rounds)
{
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        RawResult r;
        const bool ran = bench::RunInChild(
            [count] {
                if (SDL_Init(SDL_INIT_VIDEO) != 0)
                    return RawResult{};
                const double fps = bench::MeasureRawGl(count, kSecondsPerRun);
                return RawResult{fps > 0, fps};
            },
            &r);
        if (ran && r.ok)
            best = std::max(best, r.fps);
    }
    return best;
}

void PrintRow(int count, const char* path, const Result& r)
{
    std::printf("%7d  %-4s %9.1f %9.2f %8.2f %8.2f %11.2f %8.1f %12.0f\n", count, path, r.fps, 1000 / r.fps, r.ourMs,
                r.glMs, r.presentMs, r.cpuMs, r.faults);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts{100, 2000, 10000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i) {
            counts.push_back(std::atoi(argv[i]));
        }
    }
    std::printf("textured 64x64 sprites, each rotated, in a %dx%d window\n", kWidth, kHeight);
    std::printf("best of %d runs; ", kRounds);
    std::printf("milliseconds per frame: ours = our own code, GL = inside the device's GL calls, present = waiting "
                "for the frame to be shown\n");
    std::printf("cpu = processor time of all threads per frame\n");
    std::printf("sprites  path  frames/s  ms/frame   ours ms    GL ms  present ms   cpu ms  faults/frame\n");
    int status = 0;
    for (const int count : counts) {
        Result best;
        if (!bench::BestRun(
                kRounds, [count] { return MeasureProcess(count); }, &best)) {
            std::fprintf(stderr, "%d sprites: the measurement failed\n", count);
            status = 1;
            continue;
        }
        PrintRow(count, "new", best);
        const double raw = BestRawGl(count, kRounds);
        if (raw > 0)
            std::printf(
                "%7d  raw  %9.1f frames/s (the same triangles in one draw, nothing around them); new/raw: %.2fx\n",
                count, raw, best.fps / raw);
        else
            std::printf("%7d  raw: the run failed, no comparison\n", count);
        // The same scene in the other engine, in the same run: best of as many turns.
        const double love = bench::RunLove({"sprites", std::to_string(count), std::to_string(kSecondsPerRun)}, kRounds);
        if (love > 0) {
            std::printf("%7d  love %9.1f frames/s; new/love: %.2fx", count, love, best.fps / love);
            if (raw > 0)
                std::printf("; love/raw: %.2fx", love / raw);
            std::printf("\n");
        } else {
            std::printf("%7d  love: not installed or its run failed, no comparison\n", count);
        }
        std::fflush(stdout);
    }
    return status;
}
