// A 1024 x 768 window filled every frame with about 4,000 glyphs of wrapped, justified, kerned text through
// CTextRender, against the same glyph quads drawn as plain textured rectangles at positions worked out once
// (the obvious way, no layout per frame); also layout alone (GetTextSize) in glyphs per second.
// Run under a display: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/text/bench_text [seconds]

#include "bench/common/BenchWindow.h"
#include "bench/common/LoveRun.h"
#include "graphics/Renderer.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontCompiler.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"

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
constexpr int kTexWidth = 256, kTexHeight = 128;

std::u16string Paragraphs(size_t glyphs)
{
    static const char16_t* words[] = {u"Tower", u"AVENUE", u"yard", u"Wavy",   u"To",    u"LYNX", u"brown", u"fox",
                                      u"jumps", u"over",   u"Vale", u"Yonder", u"quiet", u"key",  u"light", u"path"};
    std::u16string text;
    uint32_t seed = 7;
    size_t count = 0;
    while (count < glyphs) {
        seed = seed * 1664525u + 1013904223u;
        const std::u16string_view w = words[(seed >> 16) % std::size(words)];
        text += w;
        count += w.size();
        text += (seed >> 8) % 97 == 0 ? u'\n' : u' ';
    }
    return text;
}

template <class F>
double FramesPerSecond(CRenderer& renderer, double seconds, F&& draw)
{
    auto frame = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
        if (!renderer.BeginScene())
            return false;
        draw();
        return renderer.EndScene();
    };
    for (int i = 0; i < 3; ++i)
        frame();
    int frames = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    while (frames < 10 || elapsed < seconds) {
        if (!frame())
            return 0;
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return frames / elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    std::ifstream in(KX_SOURCE_DIR "/samples/demo/fonts/basefont.xml", std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (xml.empty()) {
        std::fprintf(stderr, "samples/demo/fonts/basefont.xml not found\n");
        return 1;
    }
    const std::vector<uint32_t> image = CFontCompiler(kTexWidth, kTexHeight).Compile(xml.data(), xml.size());

    bench::CBenchWindow window("kx text", kWidth, kHeight);
    if (!window.Ready())
        return 1;
    int status = 0;
    {
        CRenderer& renderer = window.Renderer();
        platform::IGraphicsDevice* device = CDirect3DDevice::Instance().GetDevice();
        platform::IDeviceTexture* deviceTexture = nullptr;
        if (!device || platform::Failed(device->CreateTexture(kTexWidth, kTexHeight, 1, 0, platform::Format::A8R8G8B8,
                                                              platform::Pool::Managed, &deviceTexture))) {
            std::fprintf(stderr, "no graphics device (see the log)\n");
            status = 1;
        } else {
            CSurface surface(kTexWidth, kTexHeight, 0);
            surface.AttachDeviceTexture(deviceTexture, kTexWidth * kTexHeight * 4);
            const std::vector<uint32_t> pixels(kTexWidth * kTexHeight, 0xFFFFFFFF);
            surface.UploadPixels(pixels.data());
            CTexture texture(&surface, 0, 0);
            CFont font;
            font.SetImage(reinterpret_cast<const uint8_t*>(image.data()));
            font.Texture = &texture;

            std::u16string text = Paragraphs(6000);
            misc::Rect<int> box(0, 0, kWidth, kHeight);
            const uint32_t flags = CTextRender::FlagWordWrap | CTextRender::FlagJustify;
            CTextRender& layout = renderer.GetTextRender();
            // Cut to what fits in the window.
            for (size_t keep = text.size(); keep > 0; keep -= std::min<size_t>(keep, 50)) {
                misc::Rect<int> r;
                if (layout.GetCharRect(font, text, box, flags, int(keep), int(keep - 1), r) &&
                    r.Y + font.PixHeight <= kHeight) {
                    text.resize(keep);
                    break;
                }
            }

            // The glyphs the layout puts in the box, once, for the plain drawing.
            struct Quad {
                misc::Rect<float> dest;
                misc::Rect<short> source;
            };
            std::vector<Quad> quads;
            size_t drawn = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                misc::Rect<int> r;
                const FontGlyph* g = font.FindGlyph(text[i]);
                if (!g || !layout.GetCharRect(font, text, box, flags, 0, int(i), r) || r.Y + font.PixHeight > kHeight)
                    continue;
                if (g->width > 0)
                    quads.push_back(
                        {{float(r.X - font.PaddingLeft), float(r.Y), float(g->width), float(font.PixHeight)},
                         {g->x, g->y, g->width, g->height}});
                ++drawn;
            }

            // Layout alone.
            size_t laidOut = 0;
            const auto start = Clock::now();
            double elapsed = 0;
            while (elapsed < seconds / 2) {
                misc::Vector<int> size;
                misc::Rect<int> last;
                layout.GetCharRect(font, text, box, flags, 0, int(text.size() - 1), last);
                laidOut += text.size();
                layout.GetTextSize(font, text, box, 0, 0, size);
                laidOut += text.size();
                elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            }
            const double layoutRate = laidOut / elapsed;

            const double textFps = FramesPerSecond(renderer, seconds, [&] {
                renderer.RenderText(font, text, box, flags, 0, Color(), Color(0, 0, 0, 0), Color(0, 0, 0, 0),
                                    Color(0, 0, 0, 0), -1, -1);
            });
            const double plainFps = FramesPerSecond(renderer, seconds, [&] {
                for (const Quad& q : quads)
                    renderer.RenderTexture(&texture, q.dest, q.source, Color());
            });
            std::printf("%zu units of wrapped, justified, kerned text; %zu glyphs on screen (%zu quads) in %dx%d\n",
                        text.size(), drawn, quads.size(), kWidth, kHeight);
            std::printf("layout only (GetCharRect + GetTextSize): %.0f glyphs/s\n", layoutRate);
            std::printf("CTextRender::RenderText: %.1f frames/s, %.0f glyphs laid out and drawn per second\n", textFps,
                        textFps * double(text.size()));
            std::printf("plain RenderTexture per glyph, positions precomputed: %.1f frames/s\n", plainFps);
            std::printf("ratio text/plain frames per second: %.2f\n", plainFps > 0 ? textFps / plainFps : 0.0);
            // The same characters, wrapped and justified at our glyph height, in the other engine.
            const double love = bench::RunLove(
                {"text", std::to_string(text.size()), std::to_string(font.PixHeight), std::to_string(seconds)}, 1);
            if (love > 0)
                std::printf("love printf: %.1f frames/s; ratio text/love %.2f\n", love, textFps / love);
            else
                std::printf("love: not installed or its run failed, no comparison\n");
        }
    }
    return status;
}
