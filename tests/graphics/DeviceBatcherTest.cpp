/*
 * Checks how the batcher gathers pushed vertices into draws and when it sends states, using a
 * recording device that logs calls and draws instead of rendering. The fixture creates that device
 * through the CDirect3DDevice singleton and puts a CDeviceBatcher on top. A typical test begins a
 * scene, sets states, pushes vertices and ends the scene, then compares the recorded draws.
 * Clearing the records midway separates what was sent at once from what was held back. The last
 * two tests drive the singleton without a batcher, through creation, reset, release and failure.
 */
#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/Direct3DDevice.h"
#include "tests/support/RecordingGraphicsApi.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kx;
using namespace kx::graphics;
using namespace kx::platform;

namespace {

// The device wrapper is a singleton shared by the tests of this program, so each test has to
// release it fully for the next one to start with a new device.
class DeviceBatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Replaces the real graphics API with a recording one and keeps its raw pointer, through
        // which the tests reach the device and set up failures.
        CDirect3DDevice::SetApiFactory([this](uint32_t) {
            api = new test::CRecordingGraphicsApi;
            return api;
        });
        ASSERT_TRUE(CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 800, 600, false));
        device = api->Device();
        batcher = std::make_unique<CDeviceBatcher>();
        ASSERT_TRUE(batcher->InitDeviceStates());
        // An extra reference of the fixture's own, so that device stays valid in TearDown after
        // the wrapper has let go of it.
        device->AddRef();
    }
    void TearDown() override
    {
        // Released in the reverse order of creation: the batcher that uses the device, then the
        // wrapper, then the fixture's own reference.
        batcher.reset();
        CDirect3DDevice::Instance().Release(false);
        device->Release();
    }

    // Returns a borrowed pointer. The fixture holds the reference until it is destroyed, so a test
    // must not release the texture itself.
    IDeviceTexture* MakeTexture()
    {
        IDeviceTexture* texture = nullptr;
        device->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture);
        textures.emplace_back(texture, [](IDeviceTexture* t) { t->Release(); });
        return texture;
    }

    // A 10 by 10 square as two separate triangles, six vertices in all, because a triangle list
    // shares no corners between its triangles.
    static std::vector<ScreenVertex> Quad(float x, float y)
    {
        auto v = [](float x, float y, float u, float w) { return ScreenVertex{x, y, 0, 1, 0xFFFFFFFF, 0, u, w}; };
        return {v(x, y, 0, 0),      v(x + 10, y, 1, 0),      v(x, y + 10, 0, 1),
                v(x + 10, y, 1, 0), v(x + 10, y + 10, 1, 1), v(x, y + 10, 0, 1)};
    }

    // Takes a count of vertices, not triangles: 7,500 means 2,500 triangles. The vertices are all
    // equal because the tests using this look at counts alone.
    void PushTriangles(uint32_t vertices)
    {
        std::vector<ScreenVertex> list(vertices, ScreenVertex{1, 2, 0, 1, 0xFFFFFFFF, 0, 0, 0});
        batcher->PushScreenVertices(PrimitiveType::TriangleList, list.data(), vertices);
    }

    // One entry per draw since the last ClearRecords, in drawing order, so {2, 2} is two draws of
    // a quad each and {4} is two quads in one draw.
    std::vector<uint32_t> DrawnTriangles() const
    {
        std::vector<uint32_t> counts;
        for (const test::DrawRecord& draw : device->draws)
            counts.push_back(draw.primitiveCount);
        return counts;
    }

    void PushQuad(float x, float y)
    {
        auto quad = Quad(x, y);
        batcher->PushScreenVertices(PrimitiveType::TriangleList, quad.data(), uint32_t(quad.size()));
    }

    test::CRecordingGraphicsApi* api = nullptr;
    test::CRecordingDevice* device = nullptr;
    std::unique_ptr<CDeviceBatcher> batcher;
    std::vector<std::unique_ptr<IDeviceTexture, void (*)(IDeviceTexture*)>> textures;
};

TEST_F(DeviceBatcherTest, QuadsWithEqualStatesShareOneDraw)
{
    IDeviceTexture* texture = MakeTexture();
    ASSERT_TRUE(batcher->BeginScene());
    batcher->SetStageTexture(0, texture);
    PushQuad(0, 0);
    batcher->SetStageTexture(0, texture);
    PushQuad(20, 0);
    // Clearing here proves that nothing was drawn early: had the first quad gone out on its own,
    // the remaining draw would hold 2 triangles instead of 4.
    device->ClearRecords();
    batcher->EndScene();
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].primitiveCount, 4u);
    EXPECT_EQ(device->draws[0].textures[0], texture);
}

// A draw uses the textures set on the device at that moment, so the first quad must be drawn
// before the second texture is sent. Otherwise both quads would show b.
TEST_F(DeviceBatcherTest, DifferentTexturesGiveOneDrawEach)
{
    IDeviceTexture* a = MakeTexture();
    IDeviceTexture* b = MakeTexture();
    ASSERT_TRUE(batcher->BeginScene());
    batcher->SetStageTexture(0, a);
    PushQuad(0, 0);
    batcher->SetStageTexture(0, b);
    PushQuad(20, 0);
    batcher->EndScene();
    ASSERT_EQ(DrawnTriangles(), (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(device->draws[0].textures[0], a);
    EXPECT_EQ(device->draws[1].textures[0], b);
}

TEST_F(DeviceBatcherTest, AStateChangedAndChangedBackCostsNothing)
{
    ASSERT_TRUE(batcher->BeginScene());
    PushQuad(0, 0);
    device->ClearRecords();
    batcher->SetBlendMode(BlendAdditive);
    batcher->SetBlendMode(BlendNormal);
    batcher->SetStageState(0, CDeviceBatcher::SlotMagFilter, TextureFilter::Point);
    batcher->SetStageState(0, CDeviceBatcher::SlotMagFilter, TextureFilter::Linear);
    PushQuad(20, 0);
    // Setting a state just records the wanted value. The comparison with what the device has
    // happens at the push, and by then both states are back where they were, so nothing is sent
    // and the batch goes on growing.
    EXPECT_TRUE(device->calls.empty());
    batcher->EndScene();
    EXPECT_EQ(DrawnTriangles(), (std::vector<uint32_t>{4}));
}

// If slot 20 went on counting as changed because no call ever carries it to the device, each later
// push would draw the batch first, giving {2, 2, 2} instead of one draw of 6 triangles.
TEST_F(DeviceBatcherTest, ASlotThatIsNeverSentDoesNotBreakBatching)
{
    ASSERT_TRUE(batcher->BeginScene());
    batcher->SetStageState(0, 20, 7); // stored, compared, but no device state of its own
    PushQuad(0, 0);
    for (float x : {20.0f, 40.0f}) {
        batcher->SetBlendMode(BlendAdditive); // changed and back: the states are as before
        batcher->SetBlendMode(BlendNormal);
        PushQuad(x, 0);
    }
    batcher->EndScene();
    EXPECT_EQ(DrawnTriangles(), (std::vector<uint32_t>{6}));
    EXPECT_TRUE(device->CallsStartingWith("SetTextureStageState(0, 20").empty());
}

TEST_F(DeviceBatcherTest, LargePushesAreCutAtWholeTriangles)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> pushes;
        std::vector<uint32_t> drawnBeforeEnd;
        uint32_t left;
    };
    // A batch holds 6,000 vertices, or 2,000 triangles. From 7,500, the first 6,000 are drawn and
    // 1,500 wait; after 5,997, three of the next 6 fill the batch and three wait. Exactly 6,000
    // draws nothing yet, as a full batch goes out when more vertices arrive.
    const Case cases[] = {
        {"7,500 into an empty batch", {7500}, {2000}, 1500},
        {"6 into a batch of 5,997", {5997, 6}, {2000}, 3},
        {"exactly full", {6000}, {}, 6000},
        {"three batches", {15000}, {2000, 2000}, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(batcher->BeginScene());
        device->ClearRecords();
        for (uint32_t n : c.pushes)
            PushTriangles(n);
        EXPECT_EQ(DrawnTriangles(), c.drawnBeforeEnd);
        EXPECT_EQ(batcher->BatchCount(), c.left);
        batcher->EndScene();
        // The remainder is counted in vertices and the draw in triangles, so 1,500 left over must
        // end as a draw of 500.
        EXPECT_EQ(device->draws.back().primitiveCount, c.left / 3);
    }
}

TEST_F(DeviceBatcherTest, PushesTheBatchCannotTakeAreDropped)
{
    // Large enough for the biggest case, three vertices of 64,001 bytes, which is 192,003 bytes.
    // That is 3 more than 6,000 vertices of 32 bytes take.
    std::vector<uint8_t> bytes(200000);
    struct Case {
        const char* name;
        uint32_t kind, stride;
    };
    const Case cases[] = {{"kind 0", 0, 32},
                          {"kind 7", 7, 32},
                          {"stride 0", PrimitiveType::TriangleList, 0},
                          {"not one triangle per batch", PrimitiveType::TriangleList, 64001}};
    ASSERT_TRUE(batcher->BeginScene());
    PushQuad(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batcher->PushVertices(c.kind, bytes.data(), 3, ScreenVertexFormat, c.stride);
        // Still the six vertices of the first quad: a refused push neither adds to the waiting
        // batch nor forces it to be drawn.
        EXPECT_EQ(batcher->BatchCount(), 6u);
    }
    batcher->EndScene();
    EXPECT_EQ(DrawnTriangles(), (std::vector<uint32_t>{2}));
}

// In a strip or fan, neighbouring primitives share vertices, so two of them laid end to end in one
// batch would be joined by unwanted primitives. Each kind is pushed twice to show that the message
// is logged once per kind, not once per push.
TEST_F(DeviceBatcherTest, StripsAndFansAreRefusedWithOneLogLineEach)
{
    kx::test::CLogCapture log;
    std::vector<uint8_t> bytes(4 * sizeof(ScreenVertex));
    ASSERT_TRUE(batcher->BeginScene());
    PushQuad(0, 0);
    for (uint32_t kind : {PrimitiveType::LineStrip, PrimitiveType::TriangleStrip, PrimitiveType::TriangleFan}) {
        for (int twice = 0; twice < 2; ++twice)
            batcher->PushVertices(kind, bytes.data(), 4, ScreenVertexFormat, sizeof(ScreenVertex));
        EXPECT_EQ(log.Count("primitive kind " + std::to_string(kind) + " cannot be batched"), 1) << kind;
    }
    EXPECT_EQ(batcher->BatchCount(), 6u);
    batcher->EndScene();
    EXPECT_EQ(DrawnTriangles(), (std::vector<uint32_t>{2}));
}

// A draw call has a single primitive type, so the two triangles must go out before the line's
// vertices can start a batch of their own.
TEST_F(DeviceBatcherTest, AKindChangeDrawsTheBatchFirst)
{
    ASSERT_TRUE(batcher->BeginScene());
    PushQuad(0, 0);
    const ScreenVertex line[2] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0}, {5, 5, 0, 1, 0xFFFFFFFF, 0, 0, 0}};
    batcher->PushScreenVertices(PrimitiveType::LineList, line, 2);
    batcher->EndScene();
    ASSERT_EQ(device->draws.size(), 2u);
    EXPECT_EQ(device->draws[0].primitiveType, PrimitiveType::TriangleList);
    EXPECT_EQ(device->draws[1].primitiveType, PrimitiveType::LineList);
    EXPECT_EQ(device->draws[1].primitiveCount, 1u);
}

TEST_F(DeviceBatcherTest, InitDeviceStatesSendsTheFixedStatesInOrder)
{
    const std::vector<std::string> expected = {"SetRenderState(27, 1)",
                                               "SetRenderState(19, 5)",
                                               "SetRenderState(20, 6)",
                                               "SetRenderState(137, 0)",
                                               "SetRenderState(29, 0)",
                                               "SetRenderState(14, 0)",
                                               "SetRenderState(7, 0)",
                                               "SetRenderState(22, 1)",
                                               "SetRenderState(136, 0)",
                                               "SetRenderState(26, 0)",
                                               "SetFVF(452)"};
    // SetUp has already called InitDeviceStates once. Clearing its calls shows that a second call
    // sends the states again although none has changed.
    device->ClearRecords();
    ASSERT_TRUE(batcher->InitDeviceStates());
    // Guards the iterator range below, which would run past the end if fewer calls were recorded.
    // Calls after the listed ones are not compared.
    ASSERT_GE(device->calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(device->calls.begin(), device->calls.begin() + expected.size()), expected);
}

TEST_F(DeviceBatcherTest, BeginSceneClearsAndSendsEveryStateAgain)
{
    // Whatever the previous frame left on the device, the new frame starts complete.
    batcher->SetStageTexture(0, MakeTexture());
    // Chosen to differ from the normal mode of InitDeviceStates, so the carried-over mode can be
    // told apart: state 20 is sent as 2 below, not as 6.
    batcher->SetBlendMode(BlendAdditive);
    device->ClearRecords();
    ASSERT_TRUE(batcher->BeginScene());

    std::vector<std::string> expected = {"BeginScene", "Clear(0, 1, ff000000)"};
    // Both stages get the same 13 calls in the same order, differing just in the value given to
    // stage states 1 and 4. With the two calls before and the four after, the frame starts with 32
    // calls.
    for (int stage = 0; stage < 2; ++stage) {
        const std::string s = std::to_string(stage);
        const char* op = stage == 0 ? "4" : "1";
        for (const std::string& call :
             {"SetTextureStageState(" + s + ", 1, " + op + ")", "SetTextureStageState(" + s + ", 2, 2)",
              "SetTextureStageState(" + s + ", 3, 1)", "SetTextureStageState(" + s + ", 4, " + op + ")",
              "SetTextureStageState(" + s + ", 5, 2)", "SetTextureStageState(" + s + ", 6, 1)",
              "SetTextureStageState(" + s + ", 11, 0)", "SetSamplerState(" + s + ", 1, 3)",
              "SetSamplerState(" + s + ", 2, 3)", "SetSamplerState(" + s + ", 5, 2)",
              "SetSamplerState(" + s + ", 6, 2)", "SetSamplerState(" + s + ", 7, 0)", "SetTexture(" + s + ", null)"})
            expected.push_back(call);
    }
    // The wanted blend mode carries over; only the textures start empty.
    for (const char* call :
         {"SetRenderTarget(0, backbuffer)", "SetPixelShader(null)", "SetRenderState(20, 2)", "SetRenderState(19, 5)"})
        expected.push_back(call);
    EXPECT_EQ(device->calls, expected);
    EXPECT_EQ(batcher->BatchCount(), 0u);
    EXPECT_EQ(batcher->BatchKind(), CDeviceBatcher::NoKind);
    batcher->EndScene();
}

TEST_F(DeviceBatcherTest, BlendModesBecomeSourceAndDestinationFactors)
{
    struct Case {
        int mode;
        uint32_t src, dest;
    };
    // The order matters: the unknown mode 7 comes right after the additive one, whose factors it
    // is expected to leave in place.
    const Case cases[] = {{BlendNone, Blend::One, Blend::Zero},
                          {BlendNormal, Blend::SrcAlpha, Blend::InvSrcAlpha},
                          {BlendAdditive, Blend::SrcAlpha, Blend::One},
                          {7, Blend::SrcAlpha, Blend::One}}; // unknown: no blend state sent, the last one stays
    ASSERT_TRUE(batcher->BeginScene());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        device->ClearRecords();
        batcher->SetBlendMode(BlendModes(c.mode));
        PushQuad(0, 0);
        // Draws within the loop, so that each mode has its own single record to check before the
        // next one clears it.
        batcher->Flush();
        ASSERT_EQ(device->draws.size(), 1u);
        EXPECT_EQ(device->draws[0].srcBlend, c.src);
        EXPECT_EQ(device->draws[0].destBlend, c.dest);
    }
    batcher->EndScene();
}

TEST_F(DeviceBatcherTest, RenderTargetTextureAndBackBuffer)
{
    IDeviceTexture* target = nullptr;
    // Direct3D 9 allows render target textures in the default pool only, unlike the managed
    // textures of MakeTexture.
    ASSERT_FALSE(Failed(device->CreateTexture(8, 8, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, &target)));
    IDeviceSurface* level = nullptr;
    // GetSurfaceLevel adds a reference, which the test gives back at the end. The draw records
    // name surfaces, not textures, so level 0 is what they are compared with.
    target->GetSurfaceLevel(0, &level);
    ASSERT_TRUE(batcher->BeginScene());
    batcher->SetRenderTarget(target);
    PushQuad(0, 0);
    // Null selects the back buffer again. The change must draw the first quad while the texture is
    // still the target.
    batcher->SetRenderTarget(nullptr);
    PushQuad(0, 0);
    batcher->EndScene();
    ASSERT_EQ(device->draws.size(), 2u);
    EXPECT_EQ(device->draws[0].renderTarget, level);
    EXPECT_EQ(device->draws[1].renderTarget, device->BackBuffer());
    level->Release();
    target->Release();
}

TEST_F(DeviceBatcherTest, EndSceneWaitsForTheFrameThroughAnEventQuery)
{
    // The query reports that it is not finished three times, so EndScene has to go on polling
    // before it returns. The count of living queries then shows that the frame's query was
    // released.
    device->queryPendingPolls = 3;
    ASSERT_TRUE(batcher->BeginScene());
    EXPECT_TRUE(batcher->EndScene());
    EXPECT_EQ(device->presentCount, 1u);
    EXPECT_EQ(device->CallsStartingWith("CreateQuery(8)").size(), 1u);
    EXPECT_EQ(test::CRecordingQuery::Alive(), 0);
    // The order of the frame's end: draw, end the scene, issue, present.
    const auto& calls = device->calls;
    // Gives the position of the first call with exactly this text, so comparing two positions
    // compares the order of the calls.
    const auto at = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) - calls.begin(); };
    EXPECT_LT(at("EndScene"), at("CreateQuery(8)"));
    EXPECT_LT(at("CreateQuery(8)"), at("Present"));
}

TEST_F(DeviceBatcherTest, AFailedPresentSkipsTheWait)
{
    test::CLogCapture log;
    device->presentResult = result::DeviceLost;
    device->queryPendingPolls = 1000000; // would spin for long if polled
    ASSERT_TRUE(batcher->BeginScene());
    // A lost device at Present is logged but does not make EndScene fail. The query made for the
    // frame is still released, though it is never waited for.
    EXPECT_TRUE(batcher->EndScene());
    EXPECT_EQ(test::CRecordingQuery::Alive(), 0);
    EXPECT_EQ(log.Count("Present failed, result: 88760868"), 1);
}

// The first failure turns event queries off for the frames that follow: three frames give three
// presents but one attempt to create a query and one log line.
TEST_F(DeviceBatcherTest, ADeviceWithoutQueriesIsAskedOnce)
{
    test::CLogCapture log;
    device->createQueryResult = result::NotAvailable;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(batcher->BeginScene());
        EXPECT_TRUE(batcher->EndScene());
    }
    EXPECT_EQ(device->createQueryCount, 1u);
    EXPECT_EQ(device->presentCount, 3u);
    EXPECT_FALSE(batcher->UsesEventQuery());
    EXPECT_EQ(log.Count("Create query failed, result: 8876086a"), 1) << log.Text();
}

// A false result means that no scene was opened: the batcher stops before Clear, and the test does
// not call EndScene.
TEST_F(DeviceBatcherTest, AFailedBeginSceneIsReportedAndDrawsNothing)
{
    test::CLogCapture log;
    device->beginSceneResult = result::DeviceLost;
    EXPECT_FALSE(batcher->BeginScene());
    EXPECT_EQ(log.Count("Begin scene failed, result: 88760868"), 1);
    EXPECT_TRUE(device->CallsStartingWith("Clear").empty());
}

TEST_F(DeviceBatcherTest, DisplayModesKeepOneEntryPerRefreshRate)
{
    // The entry put in beforehand must be gone afterwards, since the list is replaced and not
    // added to. The two 800 by 600 entries are equal because Resolution does not show the refresh
    // rate.
    std::vector<Resolution> modes = {{1, 1, false}};
    batcher->EnumerateDisplayModes(modes);
    EXPECT_EQ(modes,
              (std::vector<Resolution>{{640, 480, true}, {800, 600, true}, {800, 600, true}, {1024, 768, true}}));
}

TEST(Direct3DDevice, CreatesWindowedOrFullScreenAndResetsAnExistingDevice)
{
    test::CRecordingGraphicsApi* api = nullptr;
    CDirect3DDevice::SetApiFactory([&](uint32_t) { return api = new test::CRecordingGraphicsApi; });
    CDirect3DDevice& wrapper = CDirect3DDevice::Instance();
    // Any address will do as a window handle, because the recording API stores it for comparison
    // and opens no window.
    int window = 0;

    ASSERT_TRUE(wrapper.CreateOrResetDevice(&window, 1024, 768, false));
    EXPECT_EQ(api->lastWindow, &window);
    EXPECT_EQ(api->lastBehaviorFlags, CreateFlags::SoftwareVertexProcessing);
    EXPECT_EQ(api->lastParameters.backBufferWidth, 0u); // a window uses its client size
    EXPECT_TRUE(api->lastParameters.windowed);
    EXPECT_EQ(api->lastParameters.presentationInterval, PresentInterval::Immediate);
    EXPECT_EQ(api->lastParameters.backBufferFormat, Format::X8R8G8B8);
    EXPECT_EQ(wrapper.GetBackBuffer(), api->Device()->BackBuffer());
    EXPECT_EQ(wrapper.GetCaps().pixelShaderVersion, PixelShaderVersion(2, 0));

    ASSERT_TRUE(wrapper.CreateOrResetDevice(&window, 1024, 768, true));
    // With a device already present, the second call resets it instead of creating another, so the
    // creation count stays at 1.
    EXPECT_EQ(api->createDeviceCount, 1u);
    EXPECT_EQ(api->Device()->resetCount, 1u);
    EXPECT_EQ(api->Device()->Parameters().backBufferWidth, 1024u);
    EXPECT_FALSE(api->Device()->Parameters().windowed);
    EXPECT_EQ(wrapper.GetBackBuffer(), api->Device()->BackBuffer()); // the new back buffer

    // With true, the back buffer is let go but the device is kept. With false, the device and the
    // API object go too, and the count of living API objects then shows that no reference was left
    // over.
    wrapper.Release(true);
    EXPECT_EQ(wrapper.GetBackBuffer(), nullptr);
    EXPECT_NE(wrapper.GetDevice(), nullptr);
    wrapper.Release(false);
    EXPECT_EQ(wrapper.GetDevice(), nullptr);
    EXPECT_EQ(wrapper.GetDirect3D(), nullptr);
    EXPECT_EQ(test::CRecordingGraphicsApi::Alive(), 0);
}

TEST(Direct3DDevice, CreationAndResetFailuresAreLogged)
{
    test::CLogCapture log;
    test::CRecordingGraphicsApi* api = nullptr;
    CDirect3DDevice::SetApiFactory([&](uint32_t) { return api = new test::CRecordingGraphicsApi; });
    CDirect3DDevice& wrapper = CDirect3DDevice::Instance();
    api->createDeviceResult = result::NotAvailable;
    EXPECT_FALSE(wrapper.CreateOrResetDevice(nullptr, 800, 600, false));
    EXPECT_EQ(log.Count("Create D3D device failed, result: 8876086a"), 1);

    // The failed creation left no device behind, so this call creates one and the next, with the
    // same arguments, takes the reset path, where the second failure is set up.
    api->createDeviceResult = result::Ok;
    ASSERT_TRUE(wrapper.CreateOrResetDevice(nullptr, 800, 600, false));
    api->Device()->resetResult = result::DeviceLost;
    EXPECT_FALSE(wrapper.CreateOrResetDevice(nullptr, 800, 600, false));
    EXPECT_EQ(log.Count("Reset D3D device failed, result: 88760868"), 1);
    wrapper.Release(false);
}

} // namespace
