// The renderer's modes, letterbox and device-loss handling, and what its drawing operations hand to the device,
// driven through the recording device.

#include "graphics/Renderer.h"
#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/device/PixelShader.h"
#include "graphics/device/RenderStateStack.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "tests/support/RecordingGraphicsApi.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/SourceDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kx;
using namespace kx::graphics;
using misc::Rect;
using misc::Vector;

// Stands in for the application: answers the renderer's questions from fields a test can set and
// keeps what the renderer reports back. Its own address serves as the window handle, so a test can
// recognise it in what reaches the device.
class FakeHost final : public IRendererHost {
public:
    void* GetWindowHandle() override { return this; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override
    {
        w = clientWidth;
        h = clientHeight;
        return true;
    }
    void SetViewport(const Rect<float>& active, const Vector<float>& scale) override
    {
        viewport = active;
        viewportScale = scale;
    }
    void GetScreenMode(uint32_t& w, uint32_t& h) override
    {
        // An unusual size that no test sets as a window size, so finding it in modeChanges shows
        // that it came from this call.
        w = 1111;
        h = 777;
    }
    void ChangeScreenMode(bool fullscreen, bool is32Bit, uint32_t w, uint32_t h) override
    {
        // Each request becomes one string, the flags printed as 0 or 1: windowed, not 32 bit, 1111
        // x 777 reads "0 0 1111x777".
        modeChanges.push_back(std::to_string(fullscreen) + " " + std::to_string(is32Bit) + " " + std::to_string(w) +
                              "x" + std::to_string(h));
    }

    uint32_t clientWidth = 1280, clientHeight = 768;
    Rect<float> viewport;
    Vector<float> viewportScale;
    std::vector<std::string> modeChanges;
};

// Logs the notifications in order, so a test can tell a release for a reset from a full one and
// see whether a restore followed.
class FakeOwner final : public IDeviceResourceOwner {
public:
    void ReleaseDeviceResources(bool forReset) override { events.push_back(forReset ? "reset" : "full"); }
    void DeviceRestored() override { events.push_back("restored"); }
    std::vector<std::string> events;
};

// Sets up a renderer with fake host and owner, but no device yet: each test calls InitWindow
// itself, which reaches the recording api through the factory. Device() then gives access to what
// was recorded.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs whenever the device singleton needs an api object, so after a full release api
        // points to a new one. The lambda captures this fixture and must not outlive it.
        CDirect3DDevice::SetApiFactory([this](uint32_t) {
            api = new test::CRecordingGraphicsApi;
            return api;
        });
        renderer = std::make_unique<CRenderer>();
        // The renderer gets plain pointers to host and owner, which stay alive until after
        // TearDown has destroyed it.
        renderer->SetHost(&host);
        renderer->AddResourceOwner(&owner);
        renderer->SetSourceResolution(1024, 768);
    }
    void TearDown() override
    {
        // The renderer goes first, because its destructor still releases through the device and
        // notifies the owner. Then the factory bound to this fixture is removed and the singleton
        // emptied, so the next test starts without a device.
        renderer.reset();
        CDirect3DDevice::SetApiFactory({});
        CDirect3DDevice::Instance().Release(false);
    }

    // Fetched anew on each call because a test may replace the device. It is null before the
    // factory has run.
    test::CRecordingDevice* Device() const { return api ? api->Device() : nullptr; }

    // Vertices drawn since the last ClearRecords, in draw order.
    std::vector<platform::ScreenVertex> DrawnVertices(uint32_t kind) const
    {
        // Joins the draws of one primitive type into a flat list: a line takes two entries and a
        // plain quad six. How the batcher split the draws does not show here.
        std::vector<platform::ScreenVertex> out;
        for (const auto& d : Device()->draws) {
            if (d.primitiveType != kind) {
                continue;
            }
            for (uint32_t i = 0; i < d.vertexCount; ++i) {
                out.push_back(d.Vertex(i));
            }
        }
        return out;
    }

    // Draws fn inside a frame and returns after the frame ended (the batch is flushed then).
    template <class F>
    void Frame(F&& fn)
    {
        // A failure here leaves only this helper, not the calling test. The records are cleared
        // after the scene has begun, so calls made by BeginScene and earlier frames are not
        // counted. Draws should be read after Frame returns, since the batch reaches the device in
        // EndScene.
        ASSERT_TRUE(renderer->BeginScene());
        Device()->ClearRecords();
        fn();
        renderer->EndScene();
    }

    // Borrowed: set by the factory, never deleted by the fixture.
    test::CRecordingGraphicsApi* api = nullptr;
    FakeHost host;
    FakeOwner owner;
    std::unique_ptr<CRenderer> renderer;
};

TEST_F(RendererTest, InitWindowCreatesTheDeviceAndMapsTheDesignOntoTheWindow)
{
    // Has to exist before InitWindow, since the messages checked below are logged during that
    // call.
    test::CLogCapture log;
    ASSERT_TRUE(renderer->InitWindow(false, true, 1280, 768));
    EXPECT_EQ(log.Count("CRenderer::InitGraphics called with m_SourceWidth=1024 m_SourceHeight=768 m_Width=1280 "
                        "m_Height=768 m_IsFullscreen=0"),
              1)
        << log.Text();
    EXPECT_EQ(log.Count("CRenderer::InitGraphics calculated aspect: m_AspectK.X=1.000000 m_AspectK.Y=1.000000 "
                        "m_AspectOffset.Y=0.000000 m_AspectOffset.X=128.000000"),
              1);
    ASSERT_NE(Device(), nullptr);
    EXPECT_EQ(api->createDeviceCount, 1u);
    EXPECT_EQ(api->lastWindow, &host);
    EXPECT_TRUE(api->lastParameters.windowed);
    // The 1024 x 768 design already fits the height at scale 1, so the spare 256 columns are split
    // into two bars of 128.
    EXPECT_EQ(renderer->GetActiveRect(), (Rect<float>(128, 0, 1024, 768)));
    EXPECT_EQ(host.viewport, (Rect<float>(128, 0, 1024, 768)));
    EXPECT_EQ(host.viewportScale, (Vector<float>(1, 1)));
    // Even the first creation sends the pair of notifications a reset sends, so owners need no
    // separate path for start-up.
    EXPECT_EQ(owner.events, (std::vector<std::string>{"reset", "restored"}));
    EXPECT_FALSE(renderer->IsDeviceLost());

    // The same mode again touches nothing.
    owner.events.clear();
    ASSERT_TRUE(renderer->InitWindow(false, true, 1280, 768));
    // The count covers the whole capture, so still 1 means that the second call returned before
    // setting up the graphics again.
    EXPECT_EQ(log.Count("CRenderer::InitGraphics called"), 1);
    EXPECT_EQ(api->createDeviceCount, 1u);
    EXPECT_EQ(Device()->resetCount, 0u);
    EXPECT_TRUE(owner.events.empty());

    // A window of another size resets the device and follows the client area.
    host.clientWidth = 1920;
    host.clientHeight = 1080;
    ASSERT_TRUE(renderer->InitWindow(false, true, 1920, 1080));
    EXPECT_EQ(Device()->resetCount, 1u);
    // Of 1920 / 1024 = 1.875 and 1080 / 768 = 1.40625 the smaller wins. The width becomes 1024 *
    // 1.40625 = 1440, and the other 480 columns give bars of 240.
    EXPECT_EQ(renderer->GetActiveRect(), (Rect<float>(240, 0, 1440, 1080)));
    EXPECT_FLOAT_EQ(renderer->GetScale().X, 1.40625f);

    // Source resolution and aspect changes recompute the mapping without the device.
    renderer->SetKeepAspect(false);
    EXPECT_EQ(renderer->GetActiveRect(), (Rect<float>(0, 0, 1920, 1080)));
    // Without the aspect lock each axis has its own scale, here 1920 / 1024 horizontally, and the
    // bars disappear. The host is told of the new mapping as well.
    EXPECT_FLOAT_EQ(host.viewportScale.X, 1.875f);
    renderer->SetSourceResolution(1920, 1080);
    EXPECT_EQ(renderer->GetScale(), (Vector<float>(1, 1)));
    EXPECT_EQ(renderer->GetSourceResolution(), (Vector<int>(1920, 1080)));
    EXPECT_EQ(Device()->resetCount, 1u);
}

TEST_F(RendererTest, ANewDeviceRecreatesEachShaderOnce)
{
    ASSERT_TRUE(renderer->InitWindow(false, true, 1280, 768));
    CPixelShader shader;
    // The shader is loaded while the first device exists, so its device object belongs to a device
    // that is about to go.
    ASSERT_TRUE(
        shader.LoadShader((std::string(kx::test::SourceDir()) + "/tests/graphics/fixtures/shaders/tint.hlsl").c_str(),
                          "ps_main", "ps_2_0"));
    // The renderer lets go of its resources before the singleton drops the device. InitWindow then
    // goes through the factory again, and Device() returns a recorder that holds only the new
    // device's calls.
    renderer->ReleaseDeviceResources(false);
    CDirect3DDevice::Instance().Release(false);
    ASSERT_TRUE(renderer->InitWindow(false, true, 1024, 768));
    ASSERT_NE(Device(), nullptr);
    // Exactly one call: the shader is neither missed nor created twice while the new device is set
    // up.
    EXPECT_EQ(Device()->CallsStartingWith("CreatePixelShader").size(), 1u);
    EXPECT_NE(shader.GetDeviceShader(), nullptr);
}

TEST_F(RendererTest, DeviceLossIsWaitedOutThenTheDeviceIsReset)
{
    ASSERT_TRUE(renderer->InitWindow(false, true, 1280, 768));
    // One normal frame first, so that the present count taken below is a working baseline.
    ASSERT_TRUE(renderer->BeginScene());
    renderer->EndScene();
    const uint32_t presents = Device()->presentCount;
    owner.events.clear();

    // Lost: nothing is drawn, every frame.
    Device()->cooperativeLevel = platform::result::DeviceLost;
    EXPECT_FALSE(renderer->BeginScene());
    EXPECT_FALSE(renderer->BeginScene());
    EXPECT_TRUE(renderer->IsDeviceLost());
    EXPECT_EQ(Device()->resetCount, 0u);
    EXPECT_TRUE(owner.events.empty());

    // Resettable: the next frame resets the device, releases what a reset invalidates and sets the states again.
    Device()->cooperativeLevel = platform::result::DeviceNotReset;
    // Cleared so that the search for SetRenderState below can find only calls made during the
    // recovery.
    Device()->ClearRecords();
    ASSERT_TRUE(renderer->BeginScene());
    EXPECT_EQ(Device()->resetCount, 1u);
    EXPECT_FALSE(renderer->IsDeviceLost());
    EXPECT_EQ(owner.events, (std::vector<std::string>{"reset", "restored"}));
    EXPECT_FALSE(Device()->CallsStartingWith("SetRenderState(27").empty()); // fixed states sent again
    renderer->EndScene();
    // One more than before the loss also shows that the two lost frames presented nothing.
    EXPECT_EQ(Device()->presentCount, presents + 1);

    // A failed scene begin counts as a loss: the next frame re-initialises.
    Device()->beginSceneResult = platform::result::Fail;
    EXPECT_FALSE(renderer->BeginScene());
    EXPECT_TRUE(renderer->IsDeviceLost());
    Device()->beginSceneResult = platform::result::Ok;
    ASSERT_TRUE(renderer->BeginScene());
    // Recovery resets the existing device again, which raises the running count from 1 to 2.
    EXPECT_EQ(Device()->resetCount, 2u);
    renderer->EndScene();

    // A reset that fails leaves no drawing but is retried every frame.
    Device()->cooperativeLevel = platform::result::DeviceNotReset;
    Device()->resetResult = platform::result::DeviceLost;
    // The return values are ignored because only the attempts matter: one reset per frame takes
    // the count from 2 to 4.
    renderer->BeginScene();
    renderer->BeginScene();
    EXPECT_EQ(Device()->resetCount, 4u);
}

TEST_F(RendererTest, ModeChangesWaitForTheirMoment)
{
    // In a window: applied at the next frame through the application, the device untouched here.
    ASSERT_TRUE(renderer->InitWindow(false, true, 1280, 768));
    renderer->RequestModeChange(false);
    // In a window the request is carried out by this call itself, with no frame in between.
    renderer->ApplyPendingModeChange();
    // The size comes from the host's GetScreenMode, hence the fake's 1111 x 777 and not the 1280 x
    // 768 of the window.
    EXPECT_EQ(host.modeChanges, (std::vector<std::string>{"0 0 1111x777"}));
    EXPECT_FALSE(renderer->IsModeChangePending());
    EXPECT_EQ(Device()->resetCount, 0u);

    // In full screen: only once the device is lost and resettable, after a full release.
    host.modeChanges.clear();
    ASSERT_TRUE(renderer->InitWindow(true, true, 1024, 768));
    renderer->RequestModeChange(true);
    renderer->ApplyPendingModeChange();
    EXPECT_TRUE(host.modeChanges.empty());
    // A healthy device keeps drawing normal frames while the change is pending.
    ASSERT_TRUE(renderer->BeginScene());
    renderer->EndScene();
    EXPECT_TRUE(host.modeChanges.empty());

    // Drops the notifications from the InitWindow calls above, so that only those of the mode
    // change remain.
    owner.events.clear();
    Device()->cooperativeLevel = platform::result::DeviceLost;
    EXPECT_FALSE(renderer->BeginScene());
    EXPECT_TRUE(host.modeChanges.empty());
    Device()->cooperativeLevel = platform::result::DeviceNotReset;
    EXPECT_FALSE(renderer->BeginScene()); // the device was released for the application's change
    // On this path the size is passed as 0 x 0; the host's screen mode is not used.
    EXPECT_EQ(host.modeChanges, (std::vector<std::string>{"1 1 0x0"}));
    // No "restored" follows, because at this point there is no device to restore anything on.
    EXPECT_EQ(owner.events, (std::vector<std::string>{"full"}));
    EXPECT_EQ(CDirect3DDevice::Instance().GetDevice(), nullptr);
    EXPECT_FALSE(renderer->IsModeChangePending());
}

TEST_F(RendererTest, ResolutionsComeFromTheAdapter)
{
    // Asking for the api object runs the factory, and that is what sets api. It has to happen
    // before the modes are filled in.
    ASSERT_EQ(CDirect3DDevice::Instance().GetDirect3D(), api); // no device needed, only the api object
    api->modes = {{800, 600, 60, platform::Format::X8R8G8B8},
                  {1024, 768, 60, platform::Format::X8R8G8B8},
                  {1024, 768, 75, platform::Format::X8R8G8B8}};
    renderer->EnumerateResolutions();
    // Starts with a dummy entry to show that the call replaces the list and does not append to it.
    std::vector<Resolution> out{{1, 1, false}};
    renderer->GetAvailableResolutions(out);
    // The two 1024 x 768 modes differ only in refresh rate and both stay in the list: duplicates
    // are not merged.
    const std::vector<Resolution> expected{{800, 600, true}, {1024, 768, true}, {1024, 768, true}};
    EXPECT_EQ(out, expected);
}

TEST_F(RendererTest, DestructionReleasesEverything)
{
    ASSERT_TRUE(renderer->InitWindow(false, true, 800, 600));
    owner.events.clear();
    // Destroyed inside the test so the effects can be checked. The reset in TearDown then finds a
    // null pointer and does nothing.
    renderer.reset();
    EXPECT_EQ(owner.events, (std::vector<std::string>{"full"}));
    EXPECT_EQ(CDirect3DDevice::Instance().GetDevice(), nullptr);
}

TEST_F(RendererTest, RenderTargetsOnlyFromRenderTargetSurfaces)
{
    ASSERT_TRUE(renderer->InitWindow(false, true, 1024, 768));
    platform::IDeviceTexture* rt = nullptr;
    Device()->CreateTexture(32, 32, 1, platform::Usage::RenderTarget, platform::Format::A8R8G8B8,
                            platform::Pool::Default, &rt);
    platform::IDeviceTexture* plain = nullptr;
    Device()->CreateTexture(32, 32, 1, 0, platform::Format::A8R8G8B8, platform::Pool::Managed, &plain);
    // The two surfaces have the same size and differ in the flag, which the renderer goes by, and
    // in the usage of their textures.
    CSurface target(32, 32, CSurface::FlagRenderTarget);
    target.AttachDeviceTexture(rt, 4096);
    CSurface other(32, 32, 0);
    other.AttachDeviceTexture(plain, 4096);

    renderer->SetRenderTarget(&target);
    EXPECT_EQ(renderer->GetBatcher().GetRenderTarget(), rt);
    // A surface without the flag is refused and the target set before stays in force; it does not
    // fall back to the back buffer.
    renderer->SetRenderTarget(&other);
    EXPECT_EQ(renderer->GetBatcher().GetRenderTarget(), rt);
    // Null is the way back from a render target, and the batcher then reports none.
    renderer->SetRenderTarget(nullptr);
    EXPECT_EQ(renderer->GetBatcher().GetRenderTarget(), nullptr);
}

// Adds a ready device and a 90 x 30 texture of three frames. The client area equals the source
// resolution, so scale is 1 and there are no bars: expected vertex positions are the design
// coordinates less half a pixel.
class RendererDrawTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        host.clientWidth = 1024;
        host.clientHeight = 768;
        ASSERT_TRUE(renderer->InitWindow(false, true, 1024, 768));
        platform::IDeviceTexture* t = nullptr;
        Device()->CreateTexture(90, 30, 1, 0, platform::Format::A8R8G8B8, platform::Pool::Managed, &t);
        surface = std::make_unique<CSurface>(90, 30, 0);
        surface->AttachDeviceTexture(t, 90 * 30 * 4);
        // Three 30 x 30 frames side by side.
        CTexture::ImageRecord* r = CTexture::NewRecord(3);
        r->frameCount = 3;
        r->frameWidth = 30;
        r->frameHeight = 30;
        r->delayCount = 1;
        // Each frame is left, top, right, bottom in texture coordinates, so frame 1 spans u from
        // 1/3 to 2/3, or texels 30 to 60.
        r->Frames()[0] = {0, 0, 1.0f / 3, 1};
        r->Frames()[1] = {1.0f / 3, 0, 2.0f / 3, 1};
        r->Frames()[2] = {2.0f / 3, 0, 1, 1};
        texture = std::make_unique<CTexture>(surface.get(), r);
    }
    void TearDown() override
    {
        // The texture refers to the surface and the surface holds a device texture, so both go
        // before the base class releases the device.
        texture.reset();
        surface.reset();
        RendererTest::TearDown();
    }

    std::unique_ptr<CSurface> surface;
    std::unique_ptr<CTexture> texture;
};

TEST_F(RendererDrawTest, ColoursAreModulatedByTheCurrentColour)
{
    Frame([&] {
        renderer->SetColor(Color(128, 255, 255, 255)); // alpha 128
        // Alpha is 128 * 255 / 255 = 128 and each colour channel 255 * 128 / 255 = 128, which
        // gives 0x80808080.
        renderer->RenderLine({0, 0}, {10, 0}, Color(255, 128, 128, 128));
        renderer->RenderTexture(texture.get(), 0, 0, 0u, Color(255, 255, 255, 255)); // white: the current colour
        renderer->RenderTexture(texture.get(), 0, 0, 0u, Color(255, 128, 128, 128));
        renderer->RenderTexture(texture.get(), 0, 0, 0u, Color(0, 255, 255, 255)); // transparent: nothing
        renderer->RenderTexture(nullptr, 0, 0, 0u, Color());
    });
    const auto lines = DrawnVertices(platform::PrimitiveType::LineList);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].diffuse, 0x80808080u);
    const auto tris = DrawnVertices(platform::PrimitiveType::TriangleList);
    // Two quads of six vertices: the transparent and the null texture add nothing. The second quad
    // therefore starts at index 6.
    ASSERT_EQ(tris.size(), 12u);
    EXPECT_EQ(tris[0].diffuse, 0x80FFFFFFu);
    EXPECT_EQ(tris[6].diffuse, 0x80808080u);

    Frame([&] {
        renderer->SetColor(Color(0, 255, 255, 255)); // a transparent current colour hides everything
        renderer->RenderLine({0, 0}, {10, 0}, Color());
        renderer->RenderFilledPoly4(misc::Poly4FromRect({0, 0, 10, 10}), Color());
    });
    // Checks the device's draw list itself, so not even an empty draw call is allowed.
    EXPECT_TRUE(Device()->draws.empty());
}

TEST_F(RendererDrawTest, RectanglesQuadsAndFramesBuildTheirVertices)
{
    Frame([&] { renderer->RenderRect({10, 10, 100, 50}, Color()); });
    const auto lines = DrawnVertices(platform::PrimitiveType::LineList);
    ASSERT_EQ(lines.size(), 8u); // four lines, no fill
    EXPECT_TRUE(DrawnVertices(platform::PrimitiveType::TriangleList).empty());
    // Positions reach the device half a pixel up and to the left, as Direct3D 9 has its pixel
    // centres on whole coordinates: 10 becomes 9.5. The first line runs down the left side to 10 +
    // 50 - 0.5 = 59.5.
    EXPECT_FLOAT_EQ(lines[0].x, 9.5f);
    EXPECT_FLOAT_EQ(lines[0].y, 9.5f);
    EXPECT_FLOAT_EQ(lines[1].y, 59.5f);

    Frame([&] { renderer->RenderTexture(texture.get(), Rect<float>(10, 20, 30, 40), 1u, Color()); });
    auto v = DrawnVertices(platform::PrimitiveType::TriangleList);
    ASSERT_EQ(v.size(), 6u);
    // In a plain quad vertex 0 is the top left corner and vertex 5 the bottom right. The latter
    // lies at 10 + 30 - 0.5 = 39.5 and 20 + 40 - 0.5 = 59.5.
    EXPECT_FLOAT_EQ(v[0].u, 1.0f / 3);
    EXPECT_FLOAT_EQ(v[5].u, 2.0f / 3);
    EXPECT_FLOAT_EQ(v[5].x, 39.5f);
    EXPECT_FLOAT_EQ(v[5].y, 59.5f);

    // Frame index past the frames: the first frame. Source rectangles are in surface pixels.
    Frame([&] {
        renderer->RenderTexture(texture.get(), 0, 0, 7u, Color());
        // The source starts at texel 45 of 90, u = 0.5, and ends at texel 60, u = 2/3. Drawn in
        // its own size from x = 5, it ends at 5 + 15 - 0.5 = 19.5.
        renderer->RenderTexture(texture.get(), 5, 5, Rect<short>(45, 0, 15, 30), Color());
        renderer->RenderTexture(texture.get(), 5, 5, Rect<short>(45, 0, 0, 30), Color()); // zero width: nothing seen
    });
    v = DrawnVertices(platform::PrimitiveType::TriangleList);
    // All three calls push a quad, the one of zero width too; its vertices merely coincide
    // horizontally.
    ASSERT_EQ(v.size(), 18u);
    EXPECT_FLOAT_EQ(v[5].u, 1.0f / 3);
    EXPECT_FLOAT_EQ(v[6].u, 0.5f);
    EXPECT_FLOAT_EQ(v[11].u, 60.0f / 90);
    EXPECT_FLOAT_EQ(v[11].x, 19.5f);
    EXPECT_FLOAT_EQ(v[17].x, v[12].x); // the destination has width 0 as well

    // A quadrilateral is four triangles about its centre.
    Frame([&] { renderer->RenderTexture(texture.get(), misc::Poly4FromRect({0, 0, 40, 20}), 0u, Color()); });
    v = DrawnVertices(platform::PrimitiveType::TriangleList);
    ASSERT_EQ(v.size(), 12u);
    // Every third vertex is the shared centre: (40 / 2 - 0.5, 20 / 2 - 0.5) on screen, and the
    // middle of frame 0, u = 1/6 and v = 1/2, in the texture.
    for (int i = 0; i < 12; i += 3) {
        EXPECT_FLOAT_EQ(v[i].x, 19.5f);
        EXPECT_FLOAT_EQ(v[i].y, 9.5f);
        EXPECT_FLOAT_EQ(v[i].u, 1.0f / 6);
        EXPECT_FLOAT_EQ(v[i].v, 0.5f);
    }
}

TEST_F(RendererDrawTest, NinePartBoxTilesItsEdgesAndCutsTheLastTile)
{
    // tiles is the number of quads expected. The frame's cells are 10 x 10, so a width of 105
    // gives two corners, 8 whole columns and one cut one, 11 in all; a height of 45 gives 2 + 2 +
    // 1 = 5 rows, hence 55.
    struct Case {
        Rect<float> dest;
        size_t tiles;
    };
    const Case cases[] = {
        {{0, 0, 100, 70}, 70}, // 8 middle columns, 5 middle rows, nothing cut
        {{0, 0, 105, 30}, 33}, // a 5-pixel part column in each of three rows
        {{0, 0, 105, 45}, 55}, // and a 5-pixel part row
        {{0, 0, 30, 30}, 1},   // exactly the frame: drawn once
        {{0, 0, 20, 60}, 1},   // narrower than the frame: stretched
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dest.Width << "x" << c.dest.Height);
        Frame([&] { renderer->RenderTextureBox(texture.get(), c.dest, 0u, Color()); });
        const auto v = DrawnVertices(platform::PrimitiveType::TriangleList);
        ASSERT_EQ(v.size(), c.tiles * 6);
        float maxX = 0, maxY = 0;
        for (const auto& p : v) {
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        // Adding back the half pixel gives the box size exactly: the last tile is cut at the
        // border, neither overhanging nor falling short.
        EXPECT_FLOAT_EQ(maxX + 0.5f, c.dest.Width);
        EXPECT_FLOAT_EQ(maxY + 0.5f, c.dest.Height);
    }
    // In the 105-wide box the part tile of the top row spans x 90..95 with half an edge third of texture.
    Frame([&] { renderer->RenderTextureBox(texture.get(), {0, 0, 105, 30}, 0u, Color()); });
    const auto v = DrawnVertices(platform::PrimitiveType::TriangleList);
    // Quads come row by row from the left, so in the top row quad 0 is the corner, 1 to 8 are
    // whole tiles and 9 is the cut one.
    const auto& part = v[9 * 6];
    EXPECT_FLOAT_EQ(part.x + 0.5f, 90.0f);
    EXPECT_FLOAT_EQ(v[9 * 6 + 5].x + 0.5f, 95.0f);
    // A cell is a third of a frame, which is itself a third of the texture: 10 of 90 texels. The
    // cut tile shows half of that, so its texture is trimmed and not squeezed.
    const float third = (1.0f / 3) / 3;
    EXPECT_NEAR(v[9 * 6 + 5].u - part.u, third / 2, 1e-6f);
}

TEST_F(RendererDrawTest, BoxUnderAMatrixGivesTheSameVerticesWithAClipAroundItAndIsCutByOneInsideIt)
{
    // Without a clip region a box's cells go to the batcher in one push; with one each cell is cut on its own.
    // A region around the whole box cuts nothing, so both ways must place the same vertices to the bit.
    const auto draw = [&](const Rect<float>* clip) {
        Frame([&] {
            // Here the product moves first and scales second: x = 20 becomes (20 + 13.25) * 1.5 =
            // 49.875. It is applied before the clip region is set, so the region is transformed in
            // the same way as the box.
            renderer->ApplyMatrix(misc::MatrixTranslation(13.25f, 7.5f) * misc::MatrixScale(1.5f, 0.75f));
            if (clip)
                renderer->SetClipPoly(misc::Poly4FromRect(*clip));
            renderer->SetColor(Color(200, 255, 128, 64));
            renderer->RenderTextureBox(texture.get(), {3, 4, 107, 76}, 1u, Color(255, 200, 255, 255));
        });
        return DrawnVertices(platform::PrimitiveType::TriangleList);
    };
    const auto whole = draw(nullptr);
    const Rect<float> around(0, 0, 200, 200), inside(20, 10, 50, 30);
    const auto clipped = draw(&around);
    ASSERT_EQ(whole.size(), clipped.size());
    // More than nine cells, so the box really was tiled. The sizes were compared first because
    // memcmp reads the same number of bytes from both lists.
    ASSERT_GT(whole.size(), 6u * 9);
    EXPECT_EQ(std::memcmp(whole.data(), clipped.data(), whole.size() * sizeof(whole[0])), 0);
    // Alpha is 200 * 255 / 255 = 0xC8, red 255 * 200 / 255 = 0xC8, and green 128 and blue 64 pass
    // unchanged as 0x80 and 0x40.
    EXPECT_EQ(whole[0].diffuse, 0xC8C88040u);

    // The inside region in back-buffer pixels (moved, then scaled): x 49.875..124.875, y 13.125..35.625.
    const auto cut = draw(&inside);
    // Without this check the loop below would also pass if the clip had removed the whole box.
    ASSERT_FALSE(cut.empty());
    for (const auto& p : cut) {
        // The half pixel is added back before comparing, and the small margin allows for float
        // rounding where edges are cut.
        EXPECT_GE(p.x + 0.5f, 49.875f - 1e-3f);
        EXPECT_LE(p.x + 0.5f, 124.875f + 1e-3f);
        EXPECT_GE(p.y + 0.5f, 13.125f - 1e-3f);
        EXPECT_LE(p.y + 0.5f, 35.625f + 1e-3f);
    }
}

TEST_F(RendererDrawTest, RecordedFrameReplaysTheSameDrawsWithTheirTexturesAndBlending)
{
    // A transformed, clipped quad, an additive one, an untextured fill, screen triangles (as particles push
    // them) and vertices pushed straight to the batcher (as text is): the replay must give the device the same
    // calls.
    std::vector<RecordedDraw> recorded;
    // The renderer writes into this vector for as long as it is set, so the vector must outlive
    // the recording.
    renderer->SetDrawRecording(&recorded);
    Frame([&] {
        renderer->PushMatrix();
        renderer->ApplyMatrix(misc::MatrixTranslation(5, 7));
        renderer->RenderTexture(texture.get(), Rect<float>(-20, 10, 60, 30), 1u, Color());
        renderer->PopMatrix();
        renderer->SetBlendMode(BlendAdditive);
        renderer->RenderTexture(texture.get(), misc::Poly4FromRect({0, 0, 40, 20}), 2u, Color(200, 255, 0, 0));
        renderer->SetBlendMode(BlendNormal);
        renderer->RenderFilledPoly4(misc::Poly4FromRect({1, 2, 3, 4}), Color());
        renderer->BeginScreenTriangles(surface.get(), BlendAdditive);
        // Zero-initialised, so the fields not set below have fixed values and the byte comparison
        // at the end is meaningful.
        platform::ScreenVertex v[CRenderer::kMaxScreenVertices]{};
        v[1].x = 10;
        v[2].y = 10;
        int count = 3;
        renderer->PushScreenTriangles(v, count);
        // Vertices pushed straight to the batcher use the batcher's own state. The additive
        // blending and the texture of the screen triangles would otherwise carry over.
        renderer->GetBatcher().SetBlendMode(BlendNormal);
        renderer->GetBatcher().SetStageTexture(0, nullptr);
        v[0].diffuse = 0xFF00FF00u;
        renderer->GetBatcher().PushScreenVertices(platform::PrimitiveType::TriangleList, v, 3);
    });
    // Switched off before the replay, which reads the same vector and must not add to it.
    renderer->SetDrawRecording(nullptr);
    // A copy, because the next Frame clears the device's records.
    const std::vector<test::DrawRecord> original = Device()->draws;
    ASSERT_GE(original.size(), 4u);
    // One entry for each of the five drawing operations, whatever number of device calls the
    // batcher made of them.
    EXPECT_EQ(recorded.size(), 5u);

    Frame([&] { renderer->ReplayDraws(recorded); });
    const std::vector<test::DrawRecord>& replayed = Device()->draws;
    ASSERT_EQ(replayed.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replayed[i].primitiveType, original[i].primitiveType);
        // Compares the raw vertex data, so position, colour and texture coordinates must agree bit
        // for bit.
        EXPECT_EQ(replayed[i].bytes, original[i].bytes);
        EXPECT_EQ(replayed[i].textures, original[i].textures);
        EXPECT_EQ(replayed[i].srcBlend, original[i].srcBlend);
        EXPECT_EQ(replayed[i].destBlend, original[i].destBlend);
    }
}

TEST_F(RendererDrawTest, PixelShaderFollowsTheStateAndIsMadeAgainForANewDevice)
{
    CPixelShader shader;
    ASSERT_TRUE(
        shader.LoadShader((std::string(kx::test::SourceDir()) + "/tests/graphics/fixtures/shaders/tint.hlsl").c_str(),
                          "ps_main", "ps_2_0"));
    platform::IDevicePixelShader* first = shader.GetDeviceShader();
    ASSERT_NE(first, nullptr);
    Frame([&] {
        // The shader is part of the saved state: PopState takes it off again, so the second quad
        // is drawn without one.
        renderer->PushState();
        renderer->SetPixelShader(&shader);
        renderer->RenderTexture(texture.get(), 0, 0, 0u, Color());
        renderer->PopState();
        renderer->RenderTexture(texture.get(), 40, 0, 0u, Color());
    });
    // Both quads use the same texture, but a draw call has one shader, so the change between them
    // has to end the batch.
    ASSERT_EQ(Device()->draws.size(), 2u);
    EXPECT_EQ(Device()->draws[0].pixelShader, first);
    EXPECT_EQ(Device()->draws[1].pixelShader, nullptr);

    // A full release drops the device shader; the next device gets a new one.
    renderer->ReleaseDeviceResources(false);
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
    // BeginScene alone brings up the next device after a full release and recreates the shader on
    // it; the test calls neither InitWindow nor LoadShader again.
    ASSERT_TRUE(renderer->BeginScene());
    EXPECT_NE(shader.GetDeviceShader(), nullptr);
    renderer->EndScene();
}

// Draws nothing and keeps the arguments the renderer computed. The text is copied into a string
// because a view is good only as long as its source. The unnamed parameters are not checked.
class RecordingText final : public ITextRender {
public:
    bool RenderText(CRenderer&, CRenderStateStack&, const CFont&, const std::u16string_view& text, Rect<int>& rect,
                    uint32_t flags, int length, const Color& textColor, const Color&, const Color& selectedText,
                    const Color&, int selectionStart, int selectionEnd) override
    {
        calls.push_back(
            {std::u16string(text), rect, flags, length, textColor, selectedText, selectionStart, selectionEnd});
        return true;
    }
    struct Call {
        std::u16string text;
        Rect<int> rect;
        uint32_t flags;
        int length;
        Color textColor, selectedText;
        int selectionStart, selectionEnd;
    };
    std::vector<Call> calls;
};

TEST_F(RendererDrawTest, RenderStringPlacesItsBoxOnTheAlignmentPoint)
{
    RecordingText text;
    renderer->SetTextRender(&text);
    // Any non-null address will do, since the fake ignores the font as well.
    const auto* font = reinterpret_cast<const CFont*>(&text); // never dereferenced by the renderer
    struct Case {
        int h, v;
        Rect<int> rect;
        uint32_t flags;
    };
    // The box is 1000 x 1000. Value 0 centres it on the point, 200.7 - 500 = -299.3, so -299;
    // value 1 makes it end there, 200.7 - 1000 = -799.3, so -799. Other values, 2, -1 and 7 here,
    // start it at the point and set no flag for that axis.
    const Case cases[] = {
        {0, 0, {-299, -249, 1000, 1000}, 0x40 | 0x200}, // centred on (200.7, 250.2), truncated toward 0
        {1, 1, {-799, -749, 1000, 1000}, 0x80 | 0x400},
        {2, 1, {200, -749, 1000, 1000}, 0x400},
        {-1, 7, {200, 250, 1000, 1000}, 0},
    };
    for (const auto& c : cases) {
        text.calls.clear();
        // No scene is open: the fake never touches the device, so the call can be checked outside
        // a frame.
        renderer->RenderString(font, u"Hello", 200.7f, 250.2f, c.h, c.v, 0.0f, Color(255, 1, 2, 3), Color());
        ASSERT_EQ(text.calls.size(), 1u);
        EXPECT_EQ(text.calls[0].rect, c.rect) << c.h << "," << c.v;
        EXPECT_EQ(text.calls[0].flags, c.flags);
        EXPECT_EQ(text.calls[0].text, u"Hello");
        EXPECT_EQ(text.calls[0].length, 0);
        EXPECT_EQ(text.calls[0].textColor, Color(255, 1, 2, 3));
        // A fully transparent selection colour and -1 for both ends are what the renderer passes
        // when nothing is selected.
        EXPECT_EQ(text.calls[0].selectedText.a, 0);
        EXPECT_EQ(text.calls[0].selectionStart, -1);
        EXPECT_EQ(text.calls[0].selectionEnd, -1);
    }
    text.calls.clear();
    // An empty text or a null font ends the call before the text renderer is reached.
    renderer->RenderString(font, u"", 0, 0, 0, 0, 0, Color(), Color());
    renderer->RenderString(nullptr, u"x", 0, 0, 0, 0, 0, Color(), Color());
    EXPECT_TRUE(text.calls.empty());
    // Points a script may give: infinities and huge values stop at the int range, NaN is 0.
    const float inf = std::numeric_limits<float>::infinity();
    // Converting a float outside the int range, or NaN, to int is undefined in C++, so the
    // renderer has to limit the value before the cast. These cases fix the results.
    const struct {
        float x, y;
        Rect<int> rect;
    } far[] = {
        {inf, -inf, {INT32_MAX, INT32_MIN, 1000, 1000}},
        {1e30f, -1e30f, {INT32_MAX, INT32_MIN, 1000, 1000}},
        {std::numeric_limits<float>::quiet_NaN(), 3.5f, {0, 3, 1000, 1000}},
    };
    for (const auto& c : far) {
        text.calls.clear();
        // Alignment -1 on both axes starts the box at the point, so the rectangle shows the
        // converted coordinates with no offset.
        renderer->RenderString(font, u"x", c.x, c.y, -1, -1, 0, Color(), Color());
        ASSERT_EQ(text.calls.size(), 1u);
        EXPECT_EQ(text.calls[0].rect, c.rect) << c.x << "," << c.y;
    }
}

TEST_F(RendererDrawTest, GrabBackBufferCopiesTheMappedRectangle)
{
    host.clientWidth = 1280;
    ASSERT_TRUE(renderer->InitWindow(false, true, 1280, 768)); // letterbox offset 128
    auto* bb = Device()->BackBuffer();
    // Windowed devices take the window's size from the recording device's default; paint a marker per pixel.
    for (uint32_t y = 0; y < bb->desc.height; ++y) {
        // Each pixel stores its own position, row in the upper half and column in the lower, so a
        // grabbed value tells where it came from.
        for (uint32_t x = 0; x < bb->desc.width; ++x) {
            const uint32_t value = y << 16 | x;
            // Rows are addressed by the pitch, which may exceed width * 4.
            std::memcpy(bb->bytes.data() + y * bb->pitch + x * 4, &value, 4);
        }
    }
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->GrabBackBuffer(pixels, w, h, Rect<int>(10, 20, 30, 40)));
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);
    ASSERT_EQ(pixels.size(), 1200u);
    // The requested rectangle is in design coordinates: column 10 lies at 10 + 128 = 138 in the
    // window. The last pixel is at column 138 + 29 = 167 and row 20 + 39 = 59.
    EXPECT_EQ(pixels[0], (20u << 16 | 138u));
    EXPECT_EQ(pixels[39 * 30 + 29], (59u << 16 | 167u));

    // A width of 0 is enough to select the whole back buffer, bars included; the height of 5 is
    // ignored.
    ASSERT_TRUE(renderer->GrabBackBuffer(pixels, w, h, Rect<int>(0, 0, 0, 5)));
    EXPECT_EQ(uint32_t(w), bb->desc.width);
    EXPECT_EQ(uint32_t(h), bb->desc.height);

    Device()->backBufferResult = platform::result::Fail;
    EXPECT_FALSE(renderer->GrabBackBuffer(pixels, w, h, Rect<int>()));
    // The vector and w still held the previous grab, so this shows that a failure clears them and
    // leaves no old picture behind.
    EXPECT_TRUE(pixels.empty());
    EXPECT_EQ(w, 0);
}

} // namespace
