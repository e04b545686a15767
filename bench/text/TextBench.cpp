// A 1024 x 768 window filled every frame with about 4,000 glyphs of wrapped, justified, kerned text through
// CTextRender, against the same glyph quads drawn as plain textured rectangles at positions worked out once
// (the obvious way, no layout per frame), and against the same quads drawn straight through OpenGL in one draw a
// frame (the driver's floor); also layout alone (GetTextSize) in glyphs per second.
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/text/bench_text [seconds] [turns]

#include "bench/common/BenchWindow.h"
#include "bench/common/ChildRun.h"
#include "bench/common/LoveRun.h"
#include "bench/common/RawGl.h"
#include "graphics/Renderer.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontCompiler.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "tests/support/core/SourceDir.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kx;
using namespace kx::graphics;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024, kHeight = 768;
// Size of the glyph texture, used for the font compiler, the engine's texture and the raw scene
// alike. They must agree, or the glyph coordinates would not match the texture.
constexpr int kTexWidth = 256, kTexHeight = 128;
// Turns of each side, taking turns; the best of each is shown.
constexpr int kRounds = 3;

// Builds repeatable text from a fixed seed, so every turn lays out the same words. Only letters
// count towards glyphs; separators come on top, so the result is longer than asked for and ends
// with a separator.
std::u16string Paragraphs(size_t glyphs)
{
    static const char16_t* words[] = {u"Tower", u"AVENUE", u"yard", u"Wavy",   u"To",    u"LYNX", u"brown", u"fox",
                                      u"jumps", u"over",   u"Vale", u"Yonder", u"quiet", u"key",  u"light", u"path"};
    std::u16string text;
    uint32_t seed = 7;
    size_t count = 0;
    while (count < glyphs) {
        // The product wraps modulo 2^32, which unsigned arithmetic allows. The first step gives
        // 1025555898; shifted right by 16 that is 15648, and modulo 16 it is 0, so the text starts
        // with "Tower".
        seed = seed * 1664525u + 1013904223u;
        const std::u16string_view w = words[(seed >> 16) % std::size(words)];
        text += w;
        count += w.size();
        // About one separator in 97 is a line break, which gives paragraphs of uneven length. The
        // first seed leaves 74 here, hence a space.
        text += (seed >> 8) % 97 == 0 ? u'\n' : u' ';
    }
    return text;
}

// Calls draw between BeginScene and EndScene until both the time and a minimum number of frames
// are reached. Returns 0 when a timed frame fails, which MeasureTurn treats as a failed turn.
template <class F>
double FramesPerSecond(CRenderer& renderer, double seconds, F&& draw)
{
    auto frame = [&] {
        SDL_Event event;
        // Events are drained and dropped, so the queue cannot fill up during a long run.
        while (SDL_PollEvent(&event)) {}
        if (!renderer.BeginScene())
            return false;
        draw();
        return renderer.EndScene();
    };
    // Warm-up frames outside the clock, so that first-use work does not count. Their results are
    // ignored because a lasting failure shows up in the timed loop.
    for (int i = 0; i < 3; ++i)
        frame();
    int frames = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    // At least ten frames, even if the time is up after one: with 0.1 seconds asked for and 50 ms
    // a frame, the loop runs for about 0.5 seconds and still divides by the true elapsed time.
    while (frames < 10 || elapsed < seconds) {
        if (!frame())
            return 0;
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return frames / elapsed;
}

// One turn of each side in a process of its own: the engine's window first, then the raw one once it has closed.
struct Turn {
    bool ok = false;
    double fps = 0; // the text renderer's
    double plainFps = 0;
    double rawFps = 0;
    double layoutRate = 0;
    // units is the length of the cut text, separators included; drawn counts characters with a
    // glyph inside the window; quads counts those of them with a width, so it is never above
    // drawn.
    size_t units = 0, drawn = 0, quads = 0;
    int pixHeight = 0;
};

// Measures layout, text renderer, plain quads and raw OpenGL, in that order. The layout pass also
// collects the quads for the last two, so it has to come first. An early return leaves ok false.
Turn MeasureTurn(const std::vector<uint32_t>& image, double seconds)
{
    // Solid white stands in for real glyph images, so what is drawn are full rectangles; only
    // their number, place and size matter for the timing.
    const std::vector<uint32_t> pixels(kTexWidth * kTexHeight, 0xFFFFFFFF);
    bench::RawGlScene raw;
    raw.width = kWidth;
    raw.height = kHeight;
    raw.pixels = pixels;
    raw.textureWidth = kTexWidth;
    raw.textureHeight = kTexHeight;
    Turn turn;
    {
        // The braces end this window's life before the raw run opens its own. The surface, texture
        // and font are declared after it and so are destroyed before it.
        bench::CBenchWindow window("kx text", kWidth, kHeight);
        if (!window.Ready())
            return {};
        CRenderer& renderer = window.Renderer();
        platform::IGraphicsDevice* device = CDirect3DDevice::Instance().GetDevice();
        platform::IDeviceTexture* deviceTexture = nullptr;
        if (!device || platform::Failed(device->CreateTexture(kTexWidth, kTexHeight, 1, 0, platform::Format::A8R8G8B8,
                                                              platform::Pool::Managed, &deviceTexture))) {
            std::fprintf(stderr, "no graphics device (see the log)\n");
            return {};
        }
        CSurface surface(kTexWidth, kTexHeight, 0);
        // Four bytes a pixel: 256 x 128 x 4 = 131072 bytes.
        surface.AttachDeviceTexture(deviceTexture, kTexWidth * kTexHeight * 4);
        surface.UploadPixels(pixels.data());
        CTexture texture(&surface, 0, 0);
        CFont font;
        font.SetImage(reinterpret_cast<const uint8_t*>(image.data()));
        font.Texture = &texture;
        turn.pixHeight = font.PixHeight;

        // Deliberately more than the window holds, so that the cut below, not the length chosen
        // here, decides how full it is.
        std::u16string text = Paragraphs(6000);
        misc::Rect<int> box(0, 0, kWidth, kHeight);
        const uint32_t flags = CTextRender::FlagWordWrap | CTextRender::FlagJustify;
        CTextRender& layout = renderer.GetTextRender();
        // Cut to what fits in the window.
        for (size_t keep = text.size(); keep > 0; keep -= std::min<size_t>(keep, 50)) {
            misc::Rect<int> r;
            // Asks where the last kept character lands and accepts the first length whose last
            // line ends inside the window. Lengths are tried 50 units apart, so up to 49 units
            // that would still fit may be dropped.
            if (layout.GetCharRect(font, text, box, flags, int(keep), int(keep - 1), r) &&
                r.Y + font.PixHeight <= kHeight) {
                text.resize(keep);
                break;
            }
        }
        turn.units = text.size();

        // The glyphs the layout puts in the box, once, for the plain drawing and the raw one.
        struct Quad {
            misc::Rect<float> dest;
            misc::Rect<short> source;
        };
        std::vector<Quad> quads;
        const float lineHeight = float(font.PixHeight + font.PaddingTop + font.PaddingBottom);
        for (size_t i = 0; i < text.size(); ++i) {
            misc::Rect<int> r;
            const FontGlyph* g = font.FindGlyph(text[i]);
            // Skips characters without a glyph or without a place in the layout, and lines that
            // would cross the lower edge.
            if (!g || !layout.GetCharRect(font, text, box, flags, 0, int(i), r) || r.Y + font.PixHeight > kHeight)
                continue;
            // Glyphs without width need no quad, yet still count as drawn below.
            if (g->width > 0) {
                quads.push_back({{float(r.X - font.PaddingLeft), float(r.Y), float(g->width), float(font.PixHeight)},
                                 {g->x, g->y, g->width, g->height}});
                // As the text renderer hands them to the device: a line's height, half a pixel up-left.
                const float x0 = float(r.X - font.PaddingLeft) - 0.5f, y0 = float(r.Y) - 0.5f;
                // With X 100, left padding 1 and glyph width 9, the quad runs from 98.5 to 107.5.
                const float x1 = x0 + float(g->width), y1 = y0 + lineHeight;
                const platform::ScreenVertex corners[4] = {{x0, y0, 0, 1, 0xFFFFFFFFu, 0, g->left, g->top},
                                                           {x1, y0, 0, 1, 0xFFFFFFFFu, 0, g->right, g->top},
                                                           {x0, y1, 0, 1, 0xFFFFFFFFu, 0, g->left, g->bottom},
                                                           {x1, y1, 0, 1, 0xFFFFFFFFu, 0, g->right, g->bottom}};
                // Two triangles sharing the edge between corners 1 and 2, both wound the same way,
                // so each quad adds six vertices.
                for (const int k : {0, 1, 2, 2, 1, 3})
                    raw.vertices.push_back(corners[k]);
            }
            ++turn.drawn;
        }
        turn.quads = quads.size();

        // Layout alone.
        size_t laidOut = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        while (elapsed < seconds / 2) {
            misc::Vector<int> size;
            misc::Rect<int> last;
            // Asking for the last character makes the layout go through the whole text. This call
            // and GetTextSize each count the full length, so one pass adds twice text.size() to
            // the rate.
            layout.GetCharRect(font, text, box, flags, 0, int(text.size() - 1), last);
            laidOut += text.size();
            layout.GetTextSize(font, text, box, 0, 0, size);
            laidOut += text.size();
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        }
        turn.layoutRate = laidOut / elapsed;

        turn.fps = FramesPerSecond(renderer, seconds, [&] {
            renderer.RenderText(font, text, box, flags, 0, Color(), Color(0, 0, 0, 0), Color(0, 0, 0, 0),
                                Color(0, 0, 0, 0), -1, -1);
        });
        // No layout in this loop: positions come from quads, so the difference to the run above is
        // the cost of working them out each frame.
        turn.plainFps = FramesPerSecond(renderer, seconds, [&] {
            for (const Quad& q : quads)
                renderer.RenderTexture(&texture, q.dest, q.source, Color());
        });
    }
    turn.rawFps = bench::BestRawGl(raw, seconds, 1);
    // All three rates must be above zero; main divides by two of them.
    turn.ok = turn.fps > 0 && turn.plainFps > 0 && turn.rawFps > 0;
    return turn;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    const int turns = argc > 2 ? std::max(1, std::atoi(argv[2])) : kRounds;
    std::ifstream in(std::string(kx::test::SourceDir()) + "/samples/demo/fonts/basefont.xml", std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (xml.empty()) {
        std::fprintf(stderr, "samples/demo/fonts/basefont.xml not found\n");
        return 1;
    }
    // Compiled once, before any turn, so that font compilation is in no measurement and all turns
    // use the same image.
    const std::vector<uint32_t> image = CFontCompiler(kTexWidth, kTexHeight).Compile(xml.data(), xml.size());

    // Each side's best turn: other work on the machine only ever makes a turn slower.
    Turn best;
    for (int round = 0; round < turns; ++round) {
        Turn turn;
        // A failed turn is reported and left out; one good turn is enough for a result.
        if (!bench::RunInChild([&] { return MeasureTurn(image, seconds); }, &turn) || !turn.ok) {
            std::fprintf(stderr, "turn %d failed\n", round + 1);
            continue;
        }
        best.ok = true;
        // Each maximum is taken on its own, so a printed ratio may combine figures from different
        // turns. The counts further down can simply be overwritten, since every turn lays out the
        // same text.
        best.fps = std::max(best.fps, turn.fps);
        best.plainFps = std::max(best.plainFps, turn.plainFps);
        best.rawFps = std::max(best.rawFps, turn.rawFps);
        best.layoutRate = std::max(best.layoutRate, turn.layoutRate);
        best.units = turn.units;
        best.drawn = turn.drawn;
        best.quads = turn.quads;
        best.pixHeight = turn.pixHeight;
    }
    if (!best.ok)
        return 1;

    std::printf("%zu units of wrapped, justified, kerned text; %zu glyphs on screen (%zu quads) in %dx%d\n", best.units,
                best.drawn, best.quads, kWidth, kHeight);
    std::printf("best of %d turns of each side, each turn in a process of its own\n", turns);
    std::printf("layout only (GetCharRect + GetTextSize): %.0f glyphs/s\n", best.layoutRate);
    // The glyph rate multiplies frames by units, so spaces and line breaks count as laid out too.
    std::printf("CTextRender::RenderText: %.1f frames/s, %.0f glyphs laid out and drawn per second\n", best.fps,
                best.fps * double(best.units));
    std::printf("plain RenderTexture per glyph, positions precomputed: %.1f frames/s\n", best.plainFps);
    std::printf("ratio text/plain frames per second: %.2f\n", best.fps / best.plainFps);
    std::printf("raw: the same quads in one draw through OpenGL, nothing around them: %.1f frames/s; new/raw %.2f\n",
                best.rawFps, best.fps / best.rawFps);
    // The same characters, wrapped and justified at our glyph height, in the other engine.
    const double love = bench::RunLove(
        {"text", std::to_string(best.units), std::to_string(best.pixHeight), std::to_string(seconds)}, turns);
    // The comparison is optional: without a result the program still ends with success.
    if (love > 0)
        std::printf("love printf: %.1f frames/s; new/love %.2f; love/raw %.2f\n", love, best.fps / love,
                    love / best.rawFps);
    else
        std::printf("love: not installed or its run failed, no comparison\n");
    return 0;
}
