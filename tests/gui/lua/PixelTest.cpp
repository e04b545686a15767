// What a button in each of its four states, a progress bar at 0, 0.5 and 1, and a window built and changed by a
// script put on screen, read back from a real OpenGL window.

#include "LuaWindowFixture.h"
#include "tests/gui/GuiAssets.h"

#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "gui/WidgetSounds.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/ProgressBarWidget.h"
#include "script/bind/CallLua.h"
#include "tests/support/GLRendererHost.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace kx;
using gui::CBaseWidget;
using gui::CButtonWidget;

// The window and the renderer's source resolution are both this size, so one widget unit is one
// pixel and the tests can work out pixel positions from offsets and sizes.
constexpr int kSize = 64;
// Colours are 0xAARRGGBB, the order in which the pixels read back are compared.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

::testing::AssertionResult Is(uint32_t pixel, uint32_t want)
{
    // Blue, green and red are compared one by one and alpha is left out, so opaque black also
    // matches a wanted 0.
    for (int shift : {0, 8, 16}) {
        // A channel may be off by up to 3 to allow for rounding on the way through the graphics
        // card: 0xFC passes for 0xFF, 0xFB does not.
        if (std::abs(int(pixel >> shift & 0xFF) - int(want >> shift & 0xFF)) > 3)
            return ::testing::AssertionFailure()
                   << std::hex << "pixel " << (pixel & 0xFFFFFF) << " wanted " << (want & 0xFFFFFF);
    }
    return ::testing::AssertionSuccess();
}

// Draws single widgets into a small OpenGL window and hands the pixels to the test. Strip makes
// the pictures, Draw renders one frame and reads it back, and the fixture owns every surface and
// texture, because the images and widgets refer to them by plain pointers.
class WidgetPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui::CWidgetSounds::SetPlayer([](const gui::CWidgetSounds::Name&) {});
        window = std::make_unique<test::CGLTestWindow>(kSize, kSize);
        // A failed assertion here skips the test body but not TearDown, which therefore has to
        // cope with members that were never made.
        ASSERT_TRUE(window->Ready()) << window->Error();
        host = std::make_unique<test::CGLRendererHost>(window->Window());
        renderer = std::make_unique<graphics::CRenderer>();
        // The renderer gets a plain pointer, so the host has to outlive it.
        renderer->SetHost(host.get());
        renderer->SetSourceResolution(kSize, kSize);
        ASSERT_TRUE(renderer->InitWindow(false, true, kSize, kSize));
    }
    void TearDown() override
    {
        gui::CWidgetSounds::SetPlayer({});
        // Textures go before the surfaces they were made from, and the window goes last because
        // the device textures were created through it.
        textures.clear();
        surfaces.clear();
        renderer.reset();
        window.reset();
    }
    // Columns of solid colours, each width x height, side by side.
    graphics::CImage Strip(const std::vector<uint32_t>& colours, int width, int height)
    {
        const int w = width * int(colours.size());
        std::vector<uint32_t> pixels(size_t(w * height));
        // Integer division picks the column: with a width of 16, x from 0 to 15 takes the first
        // colour and x from 16 to 31 the second.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y * w + x)] = colours[size_t(x / width)];
        auto surface = std::make_unique<graphics::CSurface>(uint16_t(w), uint16_t(height), 0);
        // The pixels go straight to a device texture, with no image file involved; the size is
        // given in bytes, four to a pixel.
        surface->AttachDeviceTexture(window->MakeTexture(w, height, pixels.data()), uint32_t(w * height * 4));
        // The texture takes the surface's address before the pointer is moved into the list. The
        // move does not change that address, so it stays valid until TearDown.
        textures.push_back(std::make_unique<graphics::CTexture>(surface.get(), 0, 0));
        surfaces.push_back(std::move(surface));
        return graphics::CImage(textures.back().get());
    }
    // One frame with the widget drawn on black; the pixel read back before the frame is shown.
    template <class F>
    void Draw(const CBaseWidget& widget, F&& probe)
    {
        EXPECT_TRUE(renderer->BeginScene());
        // The colour takes alpha first, so this is opaque black.
        renderer->Clear(graphics::Color(255, 0, 0, 0));
        widget.Draw(renderer.get());
        // Drawing is batched, so the batch has to be sent before the read-back or the widget could
        // be missing from the pixels.
        renderer->FlushBatch();
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->GrabBackBuffer(pixels, w, h, misc::Rect<int>(0, 0, 0, 0)));
        renderer->EndScene();
        // The probe gets a copy of the frame and its row length, so the pixel at x, y is at y * w
        // + x.
        probe(pixels, w);
    }

    // Members are destroyed in reverse order, so this order also lets the textures go before the
    // surfaces and the renderer before its host and window.
    std::unique_ptr<test::CGLTestWindow> window;
    std::unique_ptr<test::CGLRendererHost> host;
    std::unique_ptr<graphics::CRenderer> renderer;
    std::vector<std::unique_ptr<graphics::CSurface>> surfaces;
    std::vector<std::unique_ptr<graphics::CTexture>> textures;
};

TEST_F(WidgetPixelTest, AButtonShowsThePictureOfEachState)
{
    // The strip holds the four state pictures side by side: normal, over, pressed, disabled. The
    // button takes the size of one of them, 16 x 16, and not of the whole 64 pixel strip.
    boost::intrusive_ptr<CButtonWidget> button(
        new CButtonWidget(Strip({kRed, kGreen, kBlue, kWhite}, 16, 16), nullptr, "b", 0, 0));
    // The button now covers 8 to 23 on both axes, so the pixel at 16, 16 lies inside it and the
    // one at 4, 4 outside.
    button->SetOffset(8, 8);
    ASSERT_EQ(button->GetSize(), misc::Vector<float>(16, 16));
    const auto centre = [&](uint32_t want, const char* state) {
        button->Update();
        Draw(*button, [&](const std::vector<uint32_t>& pixels, int w) {
            EXPECT_TRUE(Is(pixels[size_t(16 * w + 16)], want)) << state;
            EXPECT_TRUE(Is(pixels[size_t(4 * w + 4)], 0xFF000000)) << state << ": outside the button";
        });
    };
    button->OnMouseMove({100, 100}, 0, true); // the pointer elsewhere: resting on the normal picture
    centre(kRed, "normal");
    // Mouse positions count from the button's own corner: 4, 4 is over it although the same point
    // of the window is not.
    button->OnMouseMove({4, 4}, 0, false);
    centre(kGreen, "over");
    button->OnMouseDown({4, 4}, CBaseWidget::LeftButton, 0, false);
    centre(kBlue, "pressed");
    // The button is released first, so the last picture comes from disabling it and not from a
    // press still held.
    button->OnMouseUp({4, 4}, CBaseWidget::LeftButton, 0, false);
    button->DisableButton(true);
    centre(kWhite, "disabled");
}

TEST_F(WidgetPixelTest, AProgressBarRevealsItsImageFromTheLeft)
{
    boost::intrusive_ptr<gui::CProgressBarWidget> bar(new gui::CProgressBarWidget("bar", 0, 0));
    // The progress image has a left and a right half, so a stretched picture would show.
    bar->SetImages(Strip({kBlue}, 40, 8), Strip({kRed, kGreen}, 20, 8));
    // The bar covers x from 10 to 49 and y from 20 to 27, and row 24 is read. At 0.5 it reveals 20
    // pixels, x from 10 to 29, all from the red half, so 29 is the last red pixel and 31 is
    // background. A picture squeezed into those 20 pixels would already be green at 29.
    bar->SetSize(40, 8);
    bar->SetOffset(10, 20);
    const struct {
        float value;
        uint32_t at[4]; // x = 12, 29, 31, 48
    } cases[] = {
        {0, {kBlue, kBlue, kBlue, kBlue}},
        {0.5f, {kRed, kRed, kBlue, kBlue}},
        {1, {kRed, kRed, kGreen, kGreen}},
    };
    for (const auto& c : cases) {
        bar->SetValue(c.value);
        Draw(*bar, [&](const std::vector<uint32_t>& pixels, int w) {
            const int xs[4] = {12, 29, 31, 48};
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(Is(pixels[size_t(24 * w + xs[i])], c.at[i])) << "value " << c.value << " x " << xs[i];
        });
    }
}

} // namespace

TEST_F(WidgetPixelTest, AWindowBuiltAndChangedFromLuaShowsItsNewPicturesAndPlaces)
{
    // The pictures and the font are files of the working directory, read as the window draws.
    const test::CScratchFolder dir{test::CScratchFolder::Enter, "kx_lua_pixels"};
    core::CTextureDeclarations declarations;
    test::BuildTexturesAndFont(declarations, {{"lua_red", 16, 16, 0xFF0000}, {"lua_green", 16, 16, 0x00FF00}});
    // The managers are process-wide: the next tests find them as they were.
    struct Restore {
        // Runs on every way out of the test, a failed assertion included. It is declared after the
        // scratch folder and before the script host and the window, so those two are gone when the
        // managers are reset, and the folder is still there.
        ~Restore()
        {
            core::CFontManager::Instance().Reset();
            core::CTextureManager::Instance().Reset();
        }
    } restore;
    test::CRecordingLua lua;
    ASSERT_TRUE(lua.Run(R"(
        local gui = kx.gui
        function Build()
          local window = gui.CWindow()
          window.SetSize(64, 64)
          local picture = gui.CImageWidget("lua_red", "picture", 0, 0)
          picture.SetSize(16, 16)
          window.AddWidget(picture)
          return gui.CWindowPtrT(window)
        end
        -- The picture turns green and moves right; a second picture and a hidden third come below.
        function Change(window)
          local picture = __cast(window.GetWidget("picture").get(), gui.CImageWidget)
          picture.SetImage("lua_green")
          picture.SetOffset(32, 0)
          local box = gui.CWidget("box", 0, 0)
          box.SetOffset(0, 32)
          box.SetSize(64, 32)
          local second = gui.CImageWidget("lua_red", "second", 0, 0)
          second.SetSize(16, 16)
          box.AddWidget(second)
          local hidden = gui.CImageWidget("lua_green", "hidden", 0, 0)
          hidden.SetSize(16, 16)
          hidden.SetOffset(32, 0)
          hidden.AddFlags(gui.CBaseWidget.FlagHidden)
          box.AddWidget(hidden)
          window.AddWidget(box)
        end
    )"));
    // Build returns an owning pointer, so the window stays alive on the C++ side whatever Lua does
    // with its own reference. It is declared after the host and so is released before it.
    const auto window = kxbind::CallLuaFunction<boost::intrusive_ptr<gui::CWindow>>(lua, "Build");
    ASSERT_TRUE(window);
    const auto at = [](const std::vector<uint32_t>& pixels, int w, int x, int y) { return pixels[size_t(y * w + x)]; };
    Draw(*window, [&](const std::vector<uint32_t>& pixels, int w) {
        EXPECT_TRUE(Is(at(pixels, w, 8, 8), kRed));
        // The picture covers only 0 to 15, so nothing is drawn here yet; this is where Change will
        // move it.
        EXPECT_TRUE(Is(at(pixels, w, 40, 8), 0));
    });
    kxbind::CallLuaFunction<void>(lua, "Change", window.get());
    EXPECT_TRUE(lua.reports.empty()) << lua.reports.front();
    Draw(*window, [&](const std::vector<uint32_t>& pixels, int w) {
        // The picture now covers x from 32 to 47, leaving its old place black. The box starts at y
        // 32, so its first child shows at 8, 40, while the hidden one would have been at 40, 40.
        EXPECT_TRUE(Is(at(pixels, w, 8, 8), 0));
        EXPECT_TRUE(Is(at(pixels, w, 40, 8), kGreen));
        EXPECT_TRUE(Is(at(pixels, w, 8, 40), kRed));
        EXPECT_TRUE(Is(at(pixels, w, 40, 40), 0));
    });
}
