#pragma once
// A renderer on the recording device, 1024 x 768, for drawing tests of the toolkit: frames are recorded draw by
// draw, and the draws of one kind can be read back as vertices.

#include "graphics/Renderer.h"
#include "gui/WidgetManager.h"
#include "tests/support/RendererOnRecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kx::test {

struct DrawFixture : ::testing::Test {
    CRendererOnRecordingDevice rig{1024, 768, [](const misc::Rect<float>& active, const misc::Vector<float>& scale) {
                                       gui::CWidgetManager::Instance().SetViewport(active, scale);
                                   }};
    test::CRecordingGraphicsApi*& api = rig.api;
    std::unique_ptr<graphics::CRenderer>& renderer = rig.renderer;

    void SetUp() override { ASSERT_TRUE(rig.ok); }
    void TearDown() override { gui::SetWidgetSettings(nullptr); }
    template <class F>
    void Frame(F&& draw)
    {
        ASSERT_TRUE(renderer->BeginScene());
        api->Device()->ClearRecords();
        draw();
        renderer->EndScene();
    }
    std::vector<platform::ScreenVertex> Drawn(uint32_t kind) const
    {
        std::vector<platform::ScreenVertex> out;
        for (const auto& d : api->Device()->draws)
            if (d.primitiveType == kind)
                for (uint32_t i = 0; i < d.vertexCount; ++i)
                    out.push_back(d.Vertex(i));
        return out;
    }
};

} // namespace kx::test
