/*
 * Draws small textured quads through the device batcher on a recording graphics API and checks the
 * text report that a traced frame leaves in a scratch folder. A trace is requested on the batcher,
 * becomes current when the scene begins, collects the draws and is written and dropped when the
 * scene ends. The fixture supplies what the trace reads from outside: the report folder and a
 * resolver that turns a texture pointer into its size, memory and name. Device, report folder and
 * resolver are set through static calls, so each test sets them up and puts them back.
 */
#include "graphics/device/RenderTrace.h"
#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/Direct3DDevice.h"
#include "tests/support/RecordingGraphicsApi.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>

using namespace kx;
using namespace kx::graphics;
using namespace kx::platform;

namespace {

class RenderTraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be in place before the device is created: that is when it runs and
        // fills api, which the texture creation below dereferences.
        CDirect3DDevice::SetApiFactory([this](uint32_t) { return api = new test::CRecordingGraphicsApi; });
        ASSERT_TRUE(CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 800, 600, false));
        batcher = std::make_unique<CDeviceBatcher>();
        ASSERT_TRUE(batcher->InitDeviceStates());
        CRenderTrace::SetReportFolder(folder.Path());
        for (const char* name : {"tex/a.png", "tex/b.png"}) {
            IDeviceTexture* texture = nullptr;
            api->Device()->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture);
            textures[name] = texture;
        }
        // Textures are matched by pointer. 64 is the memory of a 4x4 surface at 4 bytes a pixel,
        // and a pointer outside the map, null included, has no surface info.
        CRenderTrace::SetSurfaceResolver([this](IDeviceTexture* texture) -> std::optional<TraceSurfaceInfo> {
            for (const auto& [name, t] : textures)
                if (t == texture)
                    return TraceSurfaceInfo{t, 4, 4, 64, name};
            return std::nullopt;
        });
    }
    void TearDown() override
    {
        // The resolver captures this fixture, so it is cleared before the fixture goes away. The
        // batcher and the textures are let go while the device still exists.
        CRenderTrace::SetSurfaceResolver({});
        CRenderTrace::SetReportFolder(".");
        batcher.reset();
        for (auto& [name, texture] : textures)
            texture->Release();
        CDirect3DDevice::Instance().Release(false);
    }

    // Two triangles cover a 10x10 square at x with texture coordinates from 0 to 1, so one quad
    // adds 6 vertices, 100 pixels and the 16 texels of a 4x4 texture. The colour 0xFF102030 reads
    // a=255 r=16 g=32 b=48 in the render log.
    void Quad(IDeviceTexture* texture, float x)
    {
        batcher->SetStageTexture(0, texture);
        const uint32_t c = 0xFF102030;
        const ScreenVertex v[6] = {{x, 0, 0, 1, c, 0, 0, 0},       {x + 10, 0, 0, 1, c, 0, 1, 0},
                                   {x, 10, 0, 1, c, 0, 0, 1},      {x + 10, 0, 0, 1, c, 0, 1, 0},
                                   {x + 10, 10, 0, 1, c, 0, 1, 1}, {x, 10, 0, 1, c, 0, 0, 1}};
        batcher->PushScreenVertices(PrimitiveType::TriangleList, v, 6);
    }

    // Returns every entry of the folder in no particular order, so tests rely on the count or on a
    // single entry.
    std::vector<std::filesystem::path> Reports() const
    {
        std::vector<std::filesystem::path> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            out.push_back(entry.path());
        return out;
    }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Assigned by the factory while the device is created; null before that.
    test::CRecordingGraphicsApi* api = nullptr;
    std::unique_ptr<CDeviceBatcher> batcher;
    test::CScratchFolder folder{test::CScratchFolder::Stay, "kx_trace"};
    std::map<std::string, IDeviceTexture*> textures;
};

TEST_F(RenderTraceTest, ATracedFrameWritesTheSnapshotReport)
{
    batcher->EnableTrace();
    ASSERT_TRUE(batcher->BeginScene());
    ASSERT_NE(CRenderTrace::Current(), nullptr);
    // The order a, b, a makes the second use of a.png a repeated change that batching would have
    // saved.
    Quad(textures["tex/a.png"], 0);
    Quad(textures["tex/b.png"], 20);
    Quad(textures["tex/a.png"], 40);
    batcher->EndScene();
    EXPECT_EQ(CRenderTrace::Current(), nullptr);
    EXPECT_FALSE(batcher->TraceEnabled());

    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = Read(reports[0]);
    // Three quads give 6 triangles, 300 pixels and 48 texels; the two 64-byte textures make 128
    // bytes. The 5 texture changes are two to the zero texture plus a, b, a. The 2 sub-optimal
    // ones are the repeats: one of the zero texture, one of a.png.
    const std::string expectedHead = "General statistics:\n"
                                     "Total video memory used to draw this frame: 128 bytes\n"
                                     "Total texture state changes occurs: 5\n"
                                     "Total texture blend state changes occurs: 1\n"
                                     "Total triangles drawn: 6\n"
                                     "Total sub-optimal texture changes (non-batching): 2\n"
                                     "Total pixels rasterized: 300\n"
                                     "Total texels fetched: 48\n\n"
                                     "Used surfaces list:\n";
    EXPECT_EQ(report.substr(0, expectedHead.size()), expectedHead);
    // For a.png, two quads fetch 32 texels, which is 128 bytes at 4 bytes each, and 128 / 64 gives
    // the ratio 2.00.
    for (const char* row : {
             "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename\n"
             "  1,    0,    0,       0,  2,      0,      0,      0,       0,    0.00, zero texture\n"
             "  2,    4,    4,      64,  2,     12,    200,     32,     128,    2.00, tex/a.png\n"
             "  3,    4,    4,      64,  1,      6,    100,     16,      64,    1.00, tex/b.png\n",
             "\nRender log:\n"
             "texture change: #1(0x0): zero texture\n"
             "texture change: #1(0x0): zero texture\n"
             "blend mode change: BlendNormal\n"
             "texture change: #2(4x4): tex/a.png\n"
             "push a TriangleList with 6 vertices:\n"
             "    >x=   0.0 y=   0.0 u=0.00 v=0.00 a=255 r= 16 g= 32 b= 48\n"
             "     x=  10.0 y=   0.0 u=1.00 v=0.00 a=255 r= 16 g= 32 b= 48\n",
             "texture change: #3(4x4): tex/b.png\n",
         })
        EXPECT_NE(report.find(row), std::string::npos) << row << "\nin\n" << report;
    EXPECT_EQ(report.substr(report.size() - 19), "End of render log.\n");
}

TEST_F(RenderTraceTest, OneReportPerRequestAndNoneWithoutOne)
{
    ASSERT_TRUE(batcher->BeginScene());
    Quad(textures["tex/a.png"], 0);
    batcher->EndScene();
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(CRenderTrace::Current(), nullptr);

    batcher->EnableTrace();
    // The first frame uses up the request, so the second one adds no report.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(batcher->BeginScene());
        Quad(textures["tex/a.png"], 0);
        batcher->EndScene();
    }
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(RenderTraceTest, AnUnwritableFolderEndsTheTraceWithoutAReport)
{
    test::CLogCapture log;
    // The subfolder is never created, so opening the report fails; the trace must still end, with
    // one log line and no folder made.
    CRenderTrace::SetReportFolder(folder / "missing");
    batcher->EnableTrace();
    ASSERT_TRUE(batcher->BeginScene());
    batcher->EndScene();
    EXPECT_EQ(CRenderTrace::Current(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    EXPECT_EQ(log.Count("cannot write render snapshot"), 1);
}

TEST(RenderTraceName, FileNameIsTheLocalTimeWithoutColonsOrSpaces)
{
    // The local time for 0 depends on the machine's time zone, so only the prefix, the length and
    // the excluded characters are checked.
    const std::string name = CRenderTrace::ReportFileName(0);
    EXPECT_EQ(name.rfind("render_snapshot_at_", 0), 0u);
    EXPECT_EQ(name.size(), 19u + 24u);
    EXPECT_EQ(name.find_first_of(": ."), std::string::npos) << name;
}

} // namespace
