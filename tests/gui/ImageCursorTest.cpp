// Images and the cursor manager: their logic on the recording device, and what they draw in a real window.

#include "tests/support/TextureFixtures.h"

#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/texture/Image.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "gui/Cursor.h"
#include "platform/SystemIntegration.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/RecordingGraphicsApi.h"
#include "tests/support/core/FakeSystemIntegration.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <SDL.h>

namespace {

using kx::core::CTextureDeclarations;
using kx::core::CTextureManager;
using kx::graphics::CImage;
using kx::gui::CCursor;
using kx::test::Bytes;

// A w x h RGB image whose left half is one colour and right half another.
Bytes TwoColourPng(uint32_t w, uint32_t h, uint32_t left, uint32_t right)
{
    Bytes rows;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = x < w / 2 ? left : right;
            rows.insert(rows.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    return kx::test::WritePng({w, h, PNG_COLOR_TYPE_RGB, 8, false, rows, {}, {}});
}

// The texture set of these tests: a two-frame animation (red, then green, 100 ms each), a 64 x 32 still
// image, an 8 x 8 blue pointer cursor and a 4 x 4 white image for a custom cursor. No hand cursor; a text cursor
// that does not decode and a wait cursor whose file is missing.
void BuildTextures(CTextureDeclarations& declarations)
{
    kx::test::WriteFile("gfx/blink.png", TwoColourPng(4, 2, 0xFF0000, 0x00FF00));
    kx::test::WriteFile("gfx/still.png", TwoColourPng(64, 32, 0x808080, 0x808080));
    kx::test::WriteFile("gfx/pointer.png", TwoColourPng(8, 8, 0x0000FF, 0x0000FF));
    kx::test::WriteFile("gfx/white.png", TwoColourPng(4, 4, 0xFFFFFF, 0xFFFFFF));
    // A text cursor whose header reads but whose pixels do not decode.
    Bytes broken = TwoColourPng(8, 8, 0, 0);
    broken.resize(40);
    kx::test::WriteFile("gfx/broken.png", broken);
    kx::test::WriteFile(
        "properties/resources.xml",
        std::string_view(
            "<?xml version=\"1.0\"?><resources><surfaces>"
            "<surface path=\"gfx/blink.png\"/><surface path=\"gfx/still.png\"/><surface path=\"gfx/pointer.png\"/>"
            "<surface path=\"gfx/white.png\"/><surface path=\"gfx/broken.png\"/>"
            "<surface path=\"gfx/gone.png\"/></surfaces><group id=\"gui\">"
            "<image id=\"blink\" path=\"gfx/blink.png\" cols=\"2\" rows=\"1\" anim_type=\"loop\" "
            "frame_delay=\"100,100\"/>"
            "<image id=\"anim4\" path=\"gfx/still.png\" cols=\"2\" rows=\"2\" anim_type=\"loop\" frame_delay=\"100\"/>"
            "<image id=\"still\" path=\"gfx/still.png\"/>"
            "<image id=\"gui_cursors_pointer\" path=\"gfx/pointer.png\"/>"
            "<image id=\"gui_cursors_text\" path=\"gfx/broken.png\"/>"
            "<image id=\"gui_cursors_hourglass\" path=\"gfx/gone.png\"/>"
            "<image id=\"white\" path=\"gfx/white.png\"/></group></resources>"));
    ASSERT_TRUE(declarations.BuildFromXml("properties/resources.xml"));
    CTextureManager::Instance().Reset();
    CTextureManager::Instance().BuildTextureInfo(declarations);
}

// The shared fake with the window at (100, 200) on the screen.
struct FakePlatform : kx::test::CFakeSystemIntegration {
    FakePlatform() { windowOrigin = {100, 200}; }
};

// ---- Logic on the recording device

class ImageLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::graphics::CDirect3DDevice::SetApiFactory([](uint32_t) { return new kx::test::CRecordingGraphicsApi; });
        ASSERT_TRUE(kx::graphics::CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 64, 64, false));
        BuildTextures(declarations);
        CCursor::Instance().Clear();
        CCursor::Instance().SetPlatform(&platform, [this] { return active; });
    }
    void TearDown() override
    {
        CCursor::Instance().Clear();
        CCursor::Instance().SetPlatform(nullptr, nullptr);
        CTextureManager::Instance().Reset();
        kx::graphics::CDirect3DDevice::SetApiFactory({});
        kx::graphics::CDirect3DDevice::Instance().Release(false);
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    CTextureDeclarations declarations;
    FakePlatform platform;
    bool active = true;
};

TEST_F(ImageLogicTest, ImageStateFollowsItsTexture)
{
    CImage missing("undeclared");
    EXPECT_EQ(missing.GetTexture(), nullptr);
    EXPECT_EQ(missing.GetTextureSize(), kx::misc::Vector<int>(0, 0));
    missing.SetRect({1, 2, 0, 0});
    EXPECT_EQ(missing.GetRect(), kx::misc::Rect<float>(1, 2, 0, 0));

    CImage still("still");
    EXPECT_EQ(still.GetRect(), kx::misc::Rect<float>(0, 0, 64, 32));
    still.SetRect({5, 5, 0, 10});
    EXPECT_EQ(still.GetRect(), kx::misc::Rect<float>(5, 5, 64, 10));
    EXPECT_FALSE(still.IsAnimated());
    EXPECT_EQ(still.GetTime(), 0u);
    EXPECT_EQ(still.GetAnimationK(), 1.0f);
    EXPECT_EQ(still.GetSourceRect(), kx::misc::Rect<short>(0, 0, 64, 32));
    still.SetSourceRect({1, 2, 3, 4});
    EXPECT_EQ(still.GetSourceRect(), kx::misc::Rect<short>(1, 2, 3, 4));
    still.SetSourceRect({0, 0, -1, 5});
    EXPECT_EQ(still.GetSourceRect(), kx::misc::Rect<short>(0, 0, 64, 32));

    CImage anim("anim4");
    ASSERT_TRUE(anim.IsAnimated());
    EXPECT_EQ(anim.GetFrameCount(), 4);
    anim.SetSourceRect({1, 2, 3, 4}); // ignored while animated
    EXPECT_EQ(anim.GetSourceRect(), kx::misc::Rect<short>(0, 0, 32, 16));
    anim.SetFrame(2);
    EXPECT_EQ(anim.GetTime(), 200u);
    EXPECT_EQ(anim.GetTexture()->GetFrameByTime(int(anim.GetTime())), 2);

    // Copies run timers of their own, starting where the original stood.
    CImage copy(anim);
    EXPECT_EQ(copy.GetTime(), 200u);
    copy.SetTime(50);
    EXPECT_EQ(anim.GetTime(), 200u);
    CImage assigned("still");
    assigned = anim;
    EXPECT_EQ(assigned.GetTime(), 200u);
    EXPECT_TRUE(assigned.IsAnimated());
    assigned.SetTexture("still");
    EXPECT_FALSE(assigned.IsAnimated());
    EXPECT_EQ(assigned.GetTime(), 0u); // the timer went with the animation
}

TEST_F(ImageLogicTest, CursorKindFollowsMovesAndReachesThePlatform)
{
    CCursor& cursor = CCursor::Instance();
    cursor.SetCursorType(CCursor::CursorHand);
    cursor.SetPosition({3, 4});
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorPointer); // a move over empty space
    EXPECT_EQ(cursor.GetPosition(), kx::misc::Vector<int>(3, 4));
    cursor.HideCursor(true);
    cursor.SetCursorType(CCursor::CursorText);
    cursor.SetPosition({5, 6});
    EXPECT_EQ(cursor.GetCursor(), CCursor::CursorText); // hidden: moves leave the kind alone
    cursor.HideCursor(false);

    // System cursors: the custom and the empty kind show the arrow.
    for (int kind : {0, 1, 2, 3, 4, 5}) {
        cursor.SetCursorType(kind);
        cursor.Update();
    }
    EXPECT_EQ(platform.systemKinds, (std::vector<int>{0, 1, 2, 3, 0, 0}));

    // Custom cursors hide the system one where they have an image to draw.
    kx::test::CLogCapture log;
    cursor.EnableCustomCursors(true);
    cursor.SetCursorType(CCursor::CursorPointer);
    cursor.Update();
    EXPECT_EQ(platform.cursorShown, std::vector<bool>{false});
    ASSERT_NE(cursor.GetCurrentImage(), nullptr);
    EXPECT_EQ(cursor.GetCurrentImage()->GetTexture(), CTextureManager::Instance().GetItem("gui_cursors_pointer"));
    // A kind without an image it can draw (undeclared, its file missing, its file not decoding once drawn) keeps
    // the system pointer of that kind, with one log line naming the image; "no cursor" shows none.
    platform.systemKinds.clear();
    CTextureManager::Instance().GetItem("gui_cursors_text")->GetSurface()->GetDeviceTexture();
    for (int kind : {1, 2, 3, 1, 5}) {
        cursor.SetCursorType(kind);
        cursor.Update();
        EXPECT_EQ(cursor.GetCurrentImage(), nullptr) << kind;
    }
    EXPECT_EQ(platform.systemKinds, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(platform.cursorShown, (std::vector<bool>{false, false}));
    for (const char* name : {"gui_cursors_hand", "gui_cursors_text", "gui_cursors_hourglass"})
        EXPECT_EQ(log.Count(std::string("cursor image \"") + name + "\" is not declared or cannot be loaded"), 1)
            << name << "\n"
            << log.Text();
    EXPECT_FALSE(log.Contains("gui_cursors_pointer\" is not"));
    // Without a texture the custom kind shows the arrow.
    cursor.SetCustomCursor(nullptr);
    cursor.Update();
    EXPECT_EQ(platform.systemKinds.back(), 0);
    EXPECT_EQ(cursor.GetCurrentImage(), nullptr);

    // Inactive: nothing changes.
    active = false;
    cursor.SetCursorType(CCursor::CursorPointer);
    cursor.Update();
    EXPECT_EQ(cursor.GetCurrentImage(), nullptr);
    active = true;

    // A custom texture is centred for its own size, again after a second texture.
    cursor.SetCustomCursor(CTextureManager::Instance().GetItem("white"));
    cursor.Update();
    ASSERT_NE(cursor.GetCurrentImage(), nullptr);
    EXPECT_EQ(cursor.GetCurrentImage()->GetTransformationMatrix(), kx::misc::MatrixTranslation(-2, -2));
    cursor.SetCustomCursor(CTextureManager::Instance().GetItem("still"));
    cursor.Update();
    EXPECT_EQ(cursor.GetCurrentImage()->GetTransformationMatrix(), kx::misc::MatrixTranslation(-32, -16));
    cursor.EnableCustomCursors(false);
    cursor.Update();
    EXPECT_EQ(platform.systemKinds.back(), 0);
}

// ---- Pixels in a real window

constexpr int Size = 128;

class WindowHost final : public kx::graphics::IRendererHost {
public:
    explicit WindowHost(SDL_Window* window) : m_window(window) {}
    void* GetWindowHandle() override { return m_window; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override { return w = h = Size, true; }
    void SetViewport(const kx::misc::Rect<float>&, const kx::misc::Vector<float>&) override {}
    void GetScreenMode(uint32_t& w, uint32_t& h) override { w = h = Size; }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}

private:
    SDL_Window* m_window;
};

class ImagePixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<kx::test::CGLTestWindow>(Size, Size);
        ASSERT_TRUE(window->Ready()) << window->Error();
        host = std::make_unique<WindowHost>(window->Window());
        renderer = std::make_unique<kx::graphics::CRenderer>();
        renderer->SetHost(host.get());
        renderer->SetSourceResolution(Size, Size);
        ASSERT_TRUE(renderer->InitWindow(false, true, Size, Size));
        BuildTextures(declarations);
        ASSERT_TRUE(renderer->BeginScene());
        renderer->Clear(kx::graphics::Color(255, 0, 0, 0));
    }
    void TearDown() override
    {
        CCursor::Instance().Clear();
        CCursor::Instance().SetPlatform(nullptr, nullptr);
        if (renderer && !renderer->IsDeviceLost())
            renderer->EndScene();
        CTextureManager::Instance().Reset();
        renderer.reset();
        host.reset();
        window.reset();
    }
    uint32_t Pixel(int x, int y)
    {
        renderer->FlushBatch();
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!renderer->GrabBackBuffer(pixels, w, h, kx::misc::Rect<int>(0, 0, 0, 0)) || x >= w || y >= h)
            return 0xDEADBEEF;
        return pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF;
    }

    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    CTextureDeclarations declarations;
    std::unique_ptr<kx::test::CGLTestWindow> window;
    std::unique_ptr<WindowHost> host;
    std::unique_ptr<kx::graphics::CRenderer> renderer;
};

TEST_F(ImagePixelTest, AnimatedImageShowsTheFrameOfItsTime)
{
    CImage image("blink");
    ASSERT_TRUE(image.IsAnimated());
    image.SetRect({10, 10, 20, 20});
    image.Draw(*renderer);
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
    image.SetTime(150);
    image.Draw(*renderer);
    EXPECT_EQ(Pixel(20, 20), 0x00FF00u);
    EXPECT_EQ(Pixel(5, 5), 0x000000u);

    // Scale 0 draws nothing; the matrix moves the drawing.
    CImage moved(image);
    moved.SetTime(0);
    moved.SetScale(0);
    moved.Draw(*renderer);
    EXPECT_EQ(Pixel(20, 20), 0x00FF00u);
    moved.SetScale(1);
    moved.SetTransformationMatrix(kx::misc::MatrixTranslation(60, 0));
    moved.Draw(*renderer);
    EXPECT_EQ(Pixel(80, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(20, 20), 0x00FF00u);
}

TEST_F(ImagePixelTest, CustomCursorIsDrawnCentredOnThePointer)
{
    FakePlatform platform;
    platform.cursor = {140, 230}; // (40, 30) in the window
    CCursor& cursor = CCursor::Instance();
    cursor.SetPlatform(&platform, [] { return true; });
    cursor.EnableCustomCursors(true);
    cursor.SetCursorType(CCursor::CursorPointer);
    cursor.Update();
    cursor.Draw(*renderer);
    // The 8 x 8 pointer covers x 36..43 and y 26..33.
    for (auto [x, y] : {std::pair{36, 26}, {43, 26}, {36, 33}, {43, 33}, {40, 30}})
        EXPECT_EQ(Pixel(x, y), 0x0000FFu) << x << "," << y;
    for (auto [x, y] : {std::pair{35, 30}, {44, 30}, {40, 25}, {40, 34}})
        EXPECT_EQ(Pixel(x, y), 0x000000u) << x << "," << y;

    // Hidden, or of a kind without texture: nothing.
    platform.cursor = {200, 280}; // (100, 80)
    cursor.HideCursor(true);
    cursor.Draw(*renderer);
    cursor.HideCursor(false);
    cursor.SetCursorType(CCursor::CursorHand);
    cursor.Update();
    cursor.Draw(*renderer);
    EXPECT_EQ(Pixel(100, 80), 0x000000u);
}

} // namespace
