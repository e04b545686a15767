// Frames per second of the renderer drawing N textured, rotated 64 x 64 sprites into a 1024 x 768 window.
// Run under a display (for example xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/sprites/bench_sprites).

#include "graphics/device/Direct3DDevice.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace kx;
using namespace kx::graphics;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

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

// A soft disc with a coloured rim, so a wrong texture or blend shows.
std::vector<uint32_t> SpritePixels()
{
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float d = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
            const uint32_t a = d >= 1 ? 0 : uint32_t((1 - d) * 255);
            pixels[y * 64 + x] = a << 24 | uint32_t(255 * d) << 16 | 0x80 << 8 | uint32_t(255 * (1 - d));
        }
    }
    return pixels;
}

struct Sprite {
    float x, y, angle, spin;
};

struct Result {
    double fps = 0;
    double drawMs = 0; // per frame, from the first draw call to EndScene: the renderer's own work
};

Result Measure(CRenderer& renderer, const CTexture& texture, int count)
{
    std::vector<Sprite> sprites(static_cast<size_t>(count));
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    for (Sprite& s : sprites) {
        s = {next() * kWidth, next() * kHeight, next() * 6.2831853f, (next() - 0.5f) * 0.2f};
    }
    using Clock = std::chrono::steady_clock;
    double drawSeconds = 0;
    auto frame = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        if (!renderer.BeginScene()) {
            return false;
        }
        const auto drawStart = Clock::now();
        for (Sprite& s : sprites) {
            s.angle += s.spin;
            renderer.PushMatrix();
            renderer.ApplyMatrix(misc::MatrixTranslation(s.x, s.y));
            renderer.ApplyMatrix(misc::MatrixRotation(s.angle));
            renderer.ApplyMatrix(misc::MatrixTranslation(-32, -32));
            renderer.RenderTexture(&texture, 0, 0, 0u, Color());
            renderer.PopMatrix();
        }
        drawSeconds += std::chrono::duration<double>(Clock::now() - drawStart).count();
        return renderer.EndScene();
    };
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    drawSeconds = 0;
    const auto start = Clock::now();
    int frames = 0;
    double seconds = 0;
    while (frames < 20 || seconds < 3.0) {
        if (!frame()) {
            return {};
        }
        ++frames;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return {frames / seconds, drawSeconds * 1000 / frames};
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("kx sprites", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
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
            status = 1;
        } else {
            CSurface surface(64, 64, 0);
            surface.AttachDeviceTexture(deviceTexture, 64 * 64 * 4);
            const std::vector<uint32_t> pixels = SpritePixels();
            surface.UploadPixels(pixels.data());
            CTexture texture(&surface, 0, 0);
            std::printf("textured 64x64 sprites, each rotated, in a %dx%d window\n", kWidth, kHeight);
            std::printf("sprites  frames/s  draw calls ms/frame\n");
            for (const int count : counts) {
                const Result r = Measure(renderer, texture, count);
                std::printf("%7d  %8.1f  %8.2f\n", count, r.fps, r.drawMs);
                std::fflush(stdout);
            }
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
