#pragma once
// A renderer on the recording device, 1024 x 768, for drawing tests of the toolkit: frames are recorded draw by
// draw, and the draws of one kind can be read back as vertices.

#include "graphics/Renderer.h"
#include "graphics/device/Direct3DDevice.h"
#include "gui/WidgetManager.h"
#include "tests/support/RecordingGraphicsApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kx::test {

class CHost : public graphics::IRendererHost {
public:
    void* GetWindowHandle() override { return this; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override
    {
        w = 1024, h = 768;
        return true;
    }
    void SetViewport(const misc::Rect<float>& active, const misc::Vector<float>& scale) override
    {
        gui::CWidgetManager::Instance().SetViewport(active, scale);
    }
    void GetScreenMode(uint32_t& w, uint32_t& h) override { w = 1024, h = 768; }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}
};

struct DrawFixture : ::testing::Test {
    test::CRecordingGraphicsApi* api = nullptr;
    CHost host;
    std::unique_ptr<graphics::CRenderer> renderer;

    void SetUp() override
    {
        graphics::CDirect3DDevice::SetApiFactory([this](uint32_t) {
            api = new test::CRecordingGraphicsApi;
            return api;
        });
        renderer = std::make_unique<graphics::CRenderer>();
        renderer->SetHost(&host);
        renderer->SetSourceResolution(1024, 768);
        ASSERT_TRUE(renderer->InitWindow(false, true, 1024, 768));
    }
    void TearDown() override
    {
        renderer.reset();
        graphics::CDirect3DDevice::SetApiFactory({});
        graphics::CDirect3DDevice::Instance().Release(false);
        gui::SetWidgetSettings(nullptr);
    }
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
