// 2,000 textured images a frame drawn by a Lua OnDraw loop through kx.graphics, against the same images drawn by a
// C++ loop in the same run: frames per second of each and the ratio script/C++.

#include "bench/common/BenchWindow.h"
#include "bench/common/ScratchGame.h"
#include "bindings/Bindings.h"
#include "core/time/TimeManager.h"
#include "graphics/texture/Image.h"
#include "graphics/texture/Texture.h"
#include "script/bind/CallLua.h"
#include "script/lua/FrameworkBinder.h"
#include "script/lua/Lua.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using namespace kx;
using Clock = std::chrono::steady_clock;
// Both drawing loops wrap positions at 992 and 736, which is this size less the 32 pixels of an
// image, so each image lies wholly inside the window. Image 11 goes to x 1067 % 992 = 75 and y
// 671. A new window size needs new wrap values in both loops.
constexpr int Width = 1024, Height = 768;

// The same places and sizes on both sides.
const char kScript[] = R"lua(
local G = kx.graphics
images = {}
function Prepare(count)
  for i = 0, count - 1 do
    local image = G.CImage("sprite")
    image.SetRect(kx.misc.FloatRect(0, 0, 32, 32))
    images[i + 1] = { image, (i * 97) % 992, (i * 61) % 736 }
  end
end
function OnDraw(renderer)
  for i = 1, #images do
    local e = images[i]
    e[1].Draw(renderer, e[2], e[3])
  end
end
)lua";

// Draws frames until both limits are met, at least ten frames and at least the given seconds, and
// returns the average rate. A scene that cannot begin gives 0, which loses to any good turn in the
// caller's maximum.
double Run(graphics::CRenderer& renderer, double seconds, const std::function<void()>& draw)
{
    int frames = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    while (frames < 10 || elapsed < seconds) {
        SDL_Event event;
        // Events are only drained, which keeps the window responsive to the system.
        while (SDL_PollEvent(&event)) {}
        if (!renderer.BeginScene())
            return 0;
        renderer.Clear(graphics::Color(255, 0, 0, 0));
        draw();
        renderer.EndScene();
        ++frames;
        // Taken after EndScene, so the time covers whole frames, clearing and event handling
        // included, on both sides alike.
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return frames / elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    bench::CBenchWindow window("kx script draw", Width, Height);
    if (!window.Ready())
        return 1;
    graphics::CRenderer& renderer = window.Renderer();
    core::CTextureDeclarations declarations;
    if (!bench::MakeScratchGame("script_draw", "clip_ball.png", "sprite", declarations)) {
        std::fprintf(stderr, "cannot prepare the texture (see the log)\n");
        return 1;
    }
    kx::bindings::InstallAreaBinders();
    lua::CLua lua("bench", false);
    lua::BindKX(lua);
    // The first run defines Prepare and OnDraw, the second calls Prepare. The script's images thus
    // exist before timing starts, as the C++ ones do.
    if (!lua.Run(kScript) || !lua.Run("Prepare(" + std::to_string(count) + ")")) {
        std::fprintf(stderr, "the drawing script did not load\n");
        return 1;
    }
    std::vector<graphics::CImage> images;
    // Room for all images up front, so the vector does not move them while it is filled.
    images.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        images.emplace_back("sprite");
        images.back().SetRect({0, 0, 32, 32});
    }
    // Each side twice, alternating, best turn kept: the machine's load changes over the run.
    double script = 0, native = 0;
    for (int turn = 0; turn < 2; ++turn) {
        native = std::max(native, Run(renderer, seconds, [&] {
                              for (int i = 0; i < count; ++i)
                                  images[size_t(i)].Draw(renderer, float((i * 97) % 992), float((i * 61) % 736));
                          }));
        // Lua is entered once a frame; the loop over the images runs inside the script, so what is
        // compared is the cost of each Draw call made from there.
        script =
            std::max(script, Run(renderer, seconds, [&] { kxbind::CallLuaFunction<void>(lua, "OnDraw", &renderer); }));
    }
    std::printf("%d textured 32x32 images a frame, %dx%d window\n", count, Width, Height);
    std::printf("              frames/s\n");
    std::printf("Lua OnDraw    %8.1f\n", script);
    std::printf("C++ loop      %8.1f\n", native);
    // A native rate of 0 prints a ratio of 0 instead of dividing by it.
    std::printf("ratio script/C++: %.2f (goal at least 0.8)\n", native > 0 ? script / native : 0.0);
    return 0;
}
