// A Lua drawing script in the game under Xvfb: the script's OnDraw draws an image, an image tinted through a
// colour, a line of text in a declared font, a tinted clip and a particle system it made itself; the screen is
// read back against the colours each should show.
#include "app/GameWiring.h"
#include "game/App.h"
#include "gui/WidgetManager.h"
#include "platform/sdl/SdlSystemIntegration.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"
#include "tests/app/WatchedGame.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/RequireDisplay.h"
#include "tests/support/core/ScratchFolder.h"
#include "tests/support/core/SourceDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kx;

using kx::test::CWatchedGame;
using kx::test::SolidPng;

// The script and the test agree on positions by hand: OnDraw puts each item at a fixed design
// position, the onFrame callback reads the screen at those places, and the checks after the run
// compare the colours. The first OnDraw creates the images, font, clip and particle system as
// globals and later frames reuse them, so particles can gather from frame to frame. State packs
// the progress into one string, and Queries uses the globals that OnDraw sets, so it may be called
// only after a draw. Moving an item here means moving its rectangle in the test too.
const char kScript[] = R"lua(
local G = kx.graphics
local app = kx.core.g_Application
frames, particles, measured = 0, 0, 0
function Init() end
function Run() end
function OnDraw(renderer)
  if not red then
    red = G.CImage("red")
    green = G.CImage("white")
    green.SetColor(G.Color(0, 255, 0))
    font = app.GetFontManager().GetItem("title")
    measured = font.GetStringWidth(std.wstring("MMMM"))
    clip = kx.misc.anim.CClip()
    clip.Load(kx.StringA88("square"), true)
    sparks = G.CParticleSystem(app.GetTimeManager().AttachTimer(nil))
    sparks.LoadById("white_rain")
  end
  frames = frames + 1
  drawn_with = renderer
  red.Draw(renderer, kx.misc.FloatRect(100, 100, 64, 64))
  green.Draw(renderer, kx.misc.FloatRect(200, 100, 64, 64))
  -- Its top left corner at (400, 380) (alignment 2 on both axes).
  renderer.RenderString(font, std.wstring("MMMM"), 400, 380, 2, 2, 0, G.Color(255, 255, 0), 0)
  clip.SetPos(kx.misc.FloatVector(500, 100))
  clip.SetColor(4278190335) -- opaque blue as a packed word
  clip.Update()
  clip.Draw(renderer)
  sparks.SetLocation(732, 132)
  sparks.Update()
  sparks.Render(renderer)
  particles = sparks.GetLifeParticlesCount()
end
function State() return frames .. " " .. particles .. " " .. measured end
-- Texture, surface and font queries on the fixture's own content, once it has been drawn.
function Queries()
  local fonts, textures = app.GetFontManager(), app.GetTextureManager()
  local t = textures.GetItem("red")
  local s = t.GetSurface()
  local out = { t.GetWidth(), t.GetHeight(), t.EnumFrames(), tostring(t.IsAnimated()), s.GetWidth(), s.GetHeight(),
    tostring(s.IsValid()), tostring(t.SurfaceIsBuffer()), t.Pixel(3, 3, 0) }
  t.LoadBuffer() -- no CPU copy yet: nothing to fill
  out[#out + 1] = tostring(t.SurfaceIsBuffer())
  t.CreateBuffer()
  out[#out + 1] = t.Pixel(3, 3, 0)
  t.LoadBuffer()
  local uv = t.GetSurfaceRect()
  local more = { tostring(t.SurfaceIsBuffer()), string.format("%08X", t.Pixel(3, 3, 0)),
    string.format("%08X", t.Pixel(15, 15, 4294967295)), t.Pixel(16, 0, 0), t.Pixel(-1, 0, 0), t.Pixel(0, -1, 0),
    uv.u1 .. ":" .. uv.v1 .. ":" .. uv.u2 .. ":" .. uv.v2, textures.GetItemId(t) }
  t.DropBuffer()
  more[#more + 1] = tostring(t.SurfaceIsBuffer())
  local glyphs = font.Texture
  more[#more + 1] = fonts.GetItemId(fonts.GetItem("title"))
  more[#more + 1] = glyphs.GetWidth() > 0 and textures.GetItemId(glyphs) or "no glyph texture"
  more[#more + 1] = red.GetFrameCount() .. " " .. red.GetTextureSize().X
  -- One line, then two: the box reaches the bottom of the last line.
  local box = kx.misc.FloatRect(0, 0, 4 * 28, 0)
  game.misc.CalcTextDrawRect(drawn_with, font, std.wstring("MMMM"), box, 0, 0)
  more[#more + 1] = box.Height
  game.misc.CalcTextDrawRect(drawn_with, font, std.wstring("MMMM\nMMMM"), box, 0, 0)
  more[#more + 1] = box.Height
  for _, v in ipairs(more) do out[#out + 1] = v end
  return table.concat(out, " ")
end
)lua";

// All targets are relative paths, so the caller must already be in a new scratch folder; copy_file
// also throws if its target exists. The files refer to each other by id: the font "title" takes
// its glyphs from the image "font_title", and the clip and the particles both draw the image
// "white".
void WriteFixtureGame()
{
    // The font comes from the demo sample, so the widths and heights the test expects (28 per "M",
    // 33 per line, a gap of 4) depend on that font's description and change with it.
    const std::filesystem::path demo = std::filesystem::path(kx::test::SourceDir()) / "samples/demo";
    kx::test::WriteFile(
        "game.xml", std::string_view("<?xml version=\"1.0\"?><game><settings debug=\"0\" company=\"KxTests\" "
                                     "product=\"ScriptDraw\" window_title=\"kx script draw\" all_on_demand=\"true\" "
                                     "start_screen=\"main\"/></game>"));
    // The backdrop names no image; the checks beside the text and between the images count on the
    // window being black there.
    kx::test::WriteFile(
        "properties/gui.xml",
        std::string_view("<?xml version=\"1.0\"?><GUI><window id=\"main\"><image_widget id=\"backdrop\" "
                         "width=\"1024\" height=\"768\"/></window></GUI>"));
    // The test adds design coordinates straight to the window's position on the screen, which
    // holds only while one design unit is one screen pixel.
    kx::test::WriteFile("properties/constants.xml",
                        std::string_view("<?xml version=\"1.0\"?><Constants><default_options>"
                                         "<option id=\"screen_width\" value=\"1024\"/><option id=\"screen_height\" "
                                         "value=\"768\"/></default_options></Constants>"));
    kx::test::WriteFile("gfx/red.png", SolidPng(16, 0xFF0000));
    // White shows a tint as the tint's own colour: the script's green reads 0, 255, 0 and the
    // clip's packed blue 0, 0, 255.
    kx::test::WriteFile("gfx/white.png", SolidPng(16, 0xFFFFFF));
    // copy_file does not create missing folders, so this has to come first.
    std::filesystem::create_directories("fonts");
    std::filesystem::copy_file(demo / "fonts/title.png", "fonts/title.png");
    std::filesystem::copy_file(demo / "fonts/title.xml", "fonts/title.xml");
    kx::test::WriteFile(
        "properties/resources.xml",
        std::string_view("<?xml version=\"1.0\"?><resources><surfaces><surface path=\"gfx/red.png\"/>"
                         "<surface path=\"gfx/white.png\"/><surface path=\"fonts/title.png\"/></surfaces>"
                         "<group id=\"fonts\"><image id=\"font_title\" path=\"fonts/title.png\" cols=\"1\" rows=\"1\"/>"
                         "</group><group id=\"gfx\"><image id=\"red\" path=\"gfx/red.png\"/>"
                         "<image id=\"white\" path=\"gfx/white.png\"/></group></resources>"));
    kx::test::WriteFile(
        "properties/fonts.xml",
        std::string_view("<?xml version=\"1.0\"?><fonts><group id=\"main\"><font id=\"title\" "
                         "image=\"font_title\" file=\"fonts/title.xml\" color=\"-1\"/></group></fonts>"));
    // A white square of 64 x 64 at the clip's position.
    kx::test::WriteFile("properties/clips.xml",
                        std::string_view(R"(<?xml version="1.0"?><Clip id="square" w="64" h="64">
        <image id="s" i_id="white" vis="true" at="1" p="32 32" py="-32 -32 32 -32 32 32 -32 32">
        <kp t="0" p="32 32" py="-32 -32 32 -32 32 32 -32 32" c="-1"/></image></Clip>)"));
    // Continuous white particles from a 64 x 64 area, living long and hardly moving.
    kx::test::WriteFile("properties/particles/rain.xml", std::string_view(R"(<?xml version="1.0"?><particles>
        <particle id="white_rain" tex_id="white" flags="2048" emiter_type="1" emiter_size="64 64" direction="0"
          spread="0" start_speed_min="0" start_speed_max="0" life_time_min="5000" life_time_max="5000" emission="200"
          max_life_particles="300" size="1 1 0 0 0" start_color="-1" mid_color="-1" end_color="-1"/></particles>)"));
    kx::test::WriteFile("scripts/main.lua", std::string_view(kScript));
}

// Each channel within the tolerance of the wanted colour over the whole square (darkest and brightest).
::testing::AssertionResult Solid(const std::vector<int>& range, int r, int g, int b)
{
    // The six values are the darkest red, green and blue, then the brightest three. An area that
    // was never read is an empty vector and fails here before it is indexed.
    if (range.size() != 6)
        return ::testing::AssertionFailure() << "the screen could not be read";
    const int want[3] = {r, g, b};
    // Both ends must be near the wanted value, so one stray pixel is enough to fail. For a wanted
    // 255 the darkest may go down to 239; for a wanted 0 the brightest may go up to 16.
    for (int c = 0; c < 3; ++c)
        for (int end : {0, 3})
            if (std::abs(range[size_t(end + c)] - want[c]) > 16)
                return ::testing::AssertionFailure() << "channel " << c << " reads " << range[size_t(c)] << ".."
                                                     << range[size_t(3 + c)] << ", wanted " << want[c];
    return ::testing::AssertionSuccess();
}

TEST(ScriptDraw, ImagesTextATintedClipAndParticlesReachTheScreen)
{
    KX_REQUIRE_DISPLAY();
    // Entered before the fixture is written, because the fixture's files go to the current folder.
    kx::test::CScratchFolder game{kx::test::CScratchFolder::Enter};
    WriteFixtureGame();
    const kx::test::CFreshGameContent fresh;
    // Declared outside the block so that the results outlive the application and are checked once
    // it is gone.
    std::vector<int> red, green, text, blue, sparks, gap, beforeText, textEnd;
    std::string state, queries;
    {
        // The main script reads kx.graphics and kx.core at its top level, so the script API has to
        // be in place before that script is loaded.
        kx::app::InstallGameBindings();
        auto platform = std::make_unique<platform::CSdlSystemIntegration>(false);
        // Taken before the move below, which leaves the unique_ptr empty; the frame callback needs
        // it to find the window.
        platform::CSdlSystemIntegration* system = platform.get();
        CWatchedGame app(std::make_unique<game::CRendererAdapter>(), std::make_unique<game::CGameServices>(),
                         std::move(platform), {"kxgame"});
        ASSERT_TRUE(app.Init());
        const auto start = std::chrono::steady_clock::now();
        app.onFrame = [&] {
            state = kxbind::CallLuaFunction<std::string>(*app.GetMainLua(), "State");
            int frames = 0, live = 0;
            // Reads only the first two numbers and leaves the measured width for the check at the
            // end. If nothing can be parsed, both stay 0 and the test goes on waiting.
            std::sscanf(state.c_str(), "%d %d", &frames, &live);
            // Waits for the state it checks: frames drawn by the script and particles in the air.
            const bool ready = frames >= 5 && live >= 100;
            if (ready) {
                int wx = 0, wy = 0;
                // The screen is read in screen coordinates, so each area below is offset by the
                // window's position.
                SDL_GetWindowPosition(static_cast<SDL_Window*>(system->GetNativeWindow()), &wx, &wy);
                // The image covers 100 to 164 on both axes; reading 104 to 160 keeps clear of its
                // filtered edges.
                red = test::ScreenRange(wx + 104, wy + 104, 56, 56);
                green = test::ScreenRange(wx + 204, wy + 104, 56, 56);
                text = test::ScreenRange(wx + 392, wy + 360, 240, 80);
                // Ends at x = 396, 4 pixels short of where the text starts.
                beforeText = test::ScreenRange(wx + 330, wy + 370, 66, 50);
                // Four letters of 28 pixels from x = 400 end at 512, so the last M covers 484 to
                // 512 and this strip from 490 to 510 lies inside it.
                textEnd = test::ScreenRange(wx + 490, wy + 380, 20, 34);
                // The clip is centred on its position (500, 100) and covers 468 to 532 by 68 to
                // 132; this reads 6 pixels inside that.
                blue = test::ScreenRange(wx + 474, wy + 74, 52, 52);
                // The emitter's whole 64 x 64 area, centred on (732, 132).
                sparks = test::ScreenRange(wx + 700, wy + 100, 64, 64);
                // The red image ends at x = 164 and the green one starts at 200; this strip runs
                // from 170 to 194.
                gap = test::ScreenRange(wx + 170, wy + 100, 24, 64);
                queries = kxbind::CallLuaFunction<std::string>(*app.GetMainLua(), "Queries");
            }
            // On a timeout the areas stay empty, and the first assertion after the run reports the
            // last state.
            if (ready || std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
                app.Stop();
        };
        app.Run();
        // Runs while the application still exists; the end of the block destroys it.
        gui::CWidgetManager::Instance().Shutdown();
    }

    // Stops the test here, since without a ready frame the later checks would have no pixels to
    // look at.
    ASSERT_FALSE(red.empty()) << "the script never drew with particles in the air: " << state;
    // The red 16 x 16 texture: size, one still frame, its surface on the device; the CPU copy only between
    // CreateBuffer (zeroed) and DropBuffer, filled from the device by LoadBuffer; the fonts' names back from the
    // objects; text boxes one line high (the font's 33 pixels) and two (a line advances 33 + its gap of 4).
    EXPECT_EQ(queries, "16 16 1 false 16 16 true false 0 false 0 true FFFF0000 FFFF0000 0 0 0 0:0:1:1 red false title "
                       "font_title 1 16 33 70");
    EXPECT_TRUE(Solid(red, 255, 0, 0)) << "the image";
    EXPECT_TRUE(Solid(green, 0, 255, 0)) << "the white image tinted green";
    EXPECT_TRUE(Solid(blue, 0, 0, 255)) << "the white clip tinted blue by a packed colour";
    EXPECT_TRUE(Solid(gap, 0, 0, 0)) << "nothing between the images";
    // Text in yellow: some pixels bright in red and green, none in blue.
    ASSERT_EQ(text.size(), 6u);
    // Only the brightest values count, because the area also holds the black background around the
    // letters.
    EXPECT_GE(text[3], 200);
    EXPECT_GE(text[4], 200);
    EXPECT_LE(text[5], 40);
    // The text starts at its left edge and reaches its measured width.
    EXPECT_TRUE(Solid(beforeText, 0, 0, 0)) << "left of the text";
    ASSERT_EQ(textEnd.size(), 6u);
    EXPECT_GE(textEnd[3], 200) << "the last M";
    // "M" advances 28 pixels in the font's description, with no gap and no kerning between two of them.
    EXPECT_EQ(std::stoi(state.substr(state.rfind(' ') + 1)), 4 * 28) << "the font measured the text";
    // White particles scattered over their emitter's area.
    ASSERT_EQ(sparks.size(), 6u);
    // Bright red and bright blue together tell white from the yellow of the text. The darkest
    // values are not checked, as scattered particles may leave gaps.
    EXPECT_GE(sparks[3], 200);
    EXPECT_GE(sparks[5], 200);
}

} // namespace
