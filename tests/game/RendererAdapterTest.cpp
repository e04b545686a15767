// The application's renderer port over the renderer, on the recording device.

#include "game/render/RendererAdapter.h"
#include "graphics/device/Direct3DDevice.h"
#include "tests/support/RecordingGraphicsApi.h"

#include <gtest/gtest.h>

namespace {

using namespace kx;

// Checks that calls on the port reach the device with the source resolution mapped into the
// window, down to the vertices of a filled rectangle.
TEST(RendererAdapterTest, PortForwardsModesMappingAndFilledRectangles)
{
    test::CRecordingGraphicsApi* api = nullptr;
    // The next line writes through api, so the factory has to run inside this call.
    graphics::CDirect3DDevice::SetApiFactory([&api](uint32_t) { return api = new test::CRecordingGraphicsApi; });
    api->modes = {{640, 480, 60, platform::Format::X8R8G8B8}};
    {
        game::CRendererAdapter port;
        port.EnumerateResolutions();
        EXPECT_EQ(port.GetAvailableResolutions(), (std::vector<core::ScreenMode>{{640, 480, true}}));
        port.SetSourceResolution(1024, 768);
        ASSERT_TRUE(port.InitWindow(false, true, 1280, 768)); // no application window: the requested size stays
        uint32_t w = 0, h = 0;
        port.GetSourceResolution(w, h);
        EXPECT_EQ(w, 1024u);
        EXPECT_EQ(h, 768u);
        const misc::FloatRect active = port.GetActiveRect();
        // A 1024 by 768 source fits a 1280 by 768 window at scale 1, leaving 256 spare columns,
        // 128 on each side.
        EXPECT_FLOAT_EQ(active.X, 128);
        EXPECT_FLOAT_EQ(active.Width, 1024);
        float sx = 0, sy = 0;
        port.GetScale(sx, sy);
        EXPECT_FLOAT_EQ(sx, 1);

        ASSERT_TRUE(port.BeginScene());
        // Dropping what BeginScene recorded leaves the rectangle as the only draw to count.
        api->Device()->ClearRecords();
        port.FillRect({10, 20, 30, 40}, 0x80FF0000u);
        port.EndScene();
        ASSERT_EQ(api->Device()->draws.size(), 1u);
        const auto& draw = api->Device()->draws[0];
        ASSERT_EQ(draw.vertexCount, 6u);
        EXPECT_EQ(draw.Vertex(0).diffuse, 0x80FF0000u);
        // The left edge is 10 + 128 - 0.5 = 137.5; the bottom is 20 + 40 - 0.5 = 59.5, with no
        // vertical offset.
        EXPECT_FLOAT_EQ(draw.Vertex(0).x, 10 + 128 - 0.5f);
        EXPECT_FLOAT_EQ(draw.Vertex(2).y, 60 - 0.5f);
    }
    // The factory refers to a local variable, so it must be replaced before the test returns.
    graphics::CDirect3DDevice::SetApiFactory({});
    graphics::CDirect3DDevice::Instance().Release(false);
}

} // namespace
