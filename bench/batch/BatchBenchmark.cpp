// Frames per second and quads per second for N textured quads a frame, pushed through the
// device batcher to the OpenGL device in a hidden window (SDL's offscreen driver without X).
//   bench_batch [seconds per size]

#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/Direct3DDevice.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kx::graphics;
using namespace kx::platform;

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (!std::getenv("DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    const int width = 1024, height = 768;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !CDirect3DDevice::Instance().CreateOrResetDevice(window, width, height, false)) {
        std::fprintf(stderr, "no device: %s\n", SDL_GetError());
        return 1;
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
                static_cast<uint32_t*>(locked.bits)[y * locked.pitch / 4 + x] = 0x80000000u | uint32_t(x * 16) << 16 |
                                                                                uint32_t(y * 16) << 8 | 0x40;
        texture->UnlockRect(0);
    }

    // "push ms" is the time a frame spends in the pushes (batching and handing batches to GL);
    // the rest of the frame is the rasteriser finishing the frame and presenting it.
    std::printf("%10s %12s %16s %12s\n", "quads", "frames/s", "quads/s", "push ms");
    for (int quads : {1000, 10000, 50000}) {
        // Quads of 16 x 16 pixels spread over the window.
        std::vector<ScreenVertex> vertices;
        vertices.reserve(size_t(quads) * 6);
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        for (int i = 0; i < quads; ++i) {
            const float x = float(next(width - 16)) - 0.5f, y = float(next(height - 16)) - 0.5f;
            const uint32_t c = 0xFFFFFFFF;
            const ScreenVertex q[6] = {{x, y, 0, 1, c, 0, 0, 0},           {x + 16, y, 0, 1, c, 0, 1, 0},
                                       {x, y + 16, 0, 1, c, 0, 0, 1},      {x + 16, y, 0, 1, c, 0, 1, 0},
                                       {x + 16, y + 16, 0, 1, c, 0, 1, 1}, {x, y + 16, 0, 1, c, 0, 0, 1}};
            vertices.insert(vertices.end(), q, q + 6);
        }
        int frames = 0;
        double pushSeconds = 0;
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        while (elapsed < seconds || frames < 3) {
            batcher->BeginScene();
            batcher->SetStageTexture(0, texture);
            // One push per quad, as the renderer's drawing operations do.
            const auto pushStart = std::chrono::steady_clock::now();
            for (int i = 0; i < quads; ++i)
                batcher->PushScreenVertices(PrimitiveType::TriangleList, vertices.data() + size_t(i) * 6, 6);
            pushSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - pushStart).count();
            batcher->EndScene();
            ++frames;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::printf("%10d %12.1f %16.0f %12.2f\n", quads, frames / elapsed, double(frames) * quads / elapsed,
                    pushSeconds * 1000.0 / frames);
    }

    if (texture)
        texture->Release();
    batcher.reset();
    CDirect3DDevice::Instance().Release(false);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
