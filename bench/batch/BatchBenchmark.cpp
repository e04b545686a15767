// Frames per second and quads per second for N textured quads a frame, pushed through the device batcher to
// the OpenGL device in a hidden window (SDL's offscreen driver without X), on the frame path of today and
// on the earlier one (KX_GL_LEGACY_STREAM=1), each size and path in a fresh process.
//   bench_batch [seconds per size]

#include "bench/common/ChildRun.h"
#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/Direct3DDevice.h"
#include "platform/FramePipeline.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kx::graphics;
using namespace kx::platform;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// Runs of each path per size, the paths taking turns; the best of each is shown.
constexpr int kRounds = 3;

struct Result {
    bool ok = false;
    double fps = 0;
    double pushMs = 0; // per frame: batching and handing every batch to GL, the last one at the scene's end too
    double endMs = 0;  // per frame: ending the scene, presenting and waiting for the frame
};

// Quads of 16 x 16 pixels spread over the window.
std::vector<ScreenVertex> Quads(int quads)
{
    std::vector<ScreenVertex> vertices;
    vertices.reserve(size_t(quads) * 6);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int i = 0; i < quads; ++i) {
        const float x = float(next(kWidth - 16)) - 0.5f, y = float(next(kHeight - 16)) - 0.5f;
        const uint32_t c = 0xFFFFFFFF;
        const ScreenVertex q[6] = {{x, y, 0, 1, c, 0, 0, 0},           {x + 16, y, 0, 1, c, 0, 1, 0},
                                   {x, y + 16, 0, 1, c, 0, 0, 1},      {x + 16, y, 0, 1, c, 0, 1, 0},
                                   {x + 16, y + 16, 0, 1, c, 0, 1, 1}, {x, y + 16, 0, 1, c, 0, 0, 1}};
        vertices.insert(vertices.end(), q, q + 6);
    }
    return vertices;
}

Result MeasureFrames(CDeviceBatcher& batcher, IDeviceTexture* texture, int quads, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<ScreenVertex> vertices = Quads(quads);
    int frames = 0;
    double pushSeconds = 0, endSeconds = 0, elapsed = 0;
    const auto start = Clock::now();
    while (elapsed < seconds || frames < 3) {
        batcher.BeginScene();
        batcher.SetStageTexture(0, texture);
        // One push per quad, as the renderer's drawing operations do; the flush draws the last batch, which
        // the scene's end would otherwise draw outside the timer.
        const auto pushStart = Clock::now();
        for (int i = 0; i < quads; ++i)
            batcher.PushScreenVertices(PrimitiveType::TriangleList, vertices.data() + size_t(i) * 6, 6);
        batcher.Flush();
        const auto pushEnd = Clock::now();
        batcher.EndScene();
        const auto end = Clock::now();
        pushSeconds += std::chrono::duration<double>(pushEnd - pushStart).count();
        endSeconds += std::chrono::duration<double>(end - pushEnd).count();
        ++frames;
        elapsed = std::chrono::duration<double>(end - start).count();
    }
    return {true, frames / elapsed, pushSeconds * 1000.0 / frames, endSeconds * 1000.0 / frames};
}

Result MeasureProcess(int quads, double seconds)
{
    KeepFrameMemoryMapped();
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return {};
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !CDirect3DDevice::Instance().CreateOrResetDevice(window, kWidth, kHeight, false)) {
        std::fprintf(stderr, "no device: %s\n", SDL_GetError());
        return {};
    }
    IGraphicsDevice* device = CDirect3DDevice::Instance().GetDevice();
    auto batcher = std::make_unique<CDeviceBatcher>();
    batcher->InitDeviceStates();

    IDeviceTexture* texture = nullptr;
    device->CreateTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture);
    LockedRect locked;
    if (texture && !Failed(texture->LockRect(0, &locked, nullptr, Lock::Discard))) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                static_cast<uint32_t*>(locked.bits)[y * locked.pitch / 4 + x] =
                    0x80000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40;
        texture->UnlockRect(0);
    }
    const Result result = MeasureFrames(*batcher, texture, quads, seconds);
    if (texture)
        texture->Release();
    batcher.reset();
    CDirect3DDevice::Instance().Release(false);
    SDL_DestroyWindow(window);
    return result;
}

void PrintRow(int quads, const char* path, const Result& r)
{
    std::printf("%8d  %-4s %10.1f %14.0f %9.2f %9.2f\n", quads, path, r.fps, r.fps * quads, r.pushMs, r.endMs);
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    std::printf("best of %d runs of each path, taking turns; old is KX_GL_LEGACY_STREAM=1; push ms = batching and "
                "handing every batch to GL, end ms = ending the "
                "scene, presenting and waiting for the frame (per frame)\n",
                kRounds);
    std::printf("%8s  %-4s %10s %14s %9s %9s\n", "quads", "path", "frames/s", "quads/s", "push ms", "end ms");
    int status = 0;
    for (int quads : {1000, 10000, 50000}) {
        Result old, now;
        if (!kx::bench::BestOfBothPaths(
                kRounds, [&] { return MeasureProcess(quads, seconds); }, &old, &now)) {
            std::fprintf(stderr, "%d quads: the measurement failed\n", quads);
            status = 1;
            continue;
        }
        PrintRow(quads, "old", old);
        PrintRow(quads, "new", now);
        std::printf("%8d  new/old frames/s: %.2fx\n", quads, now.fps / old.fps);
        std::fflush(stdout);
    }
    return status;
}
