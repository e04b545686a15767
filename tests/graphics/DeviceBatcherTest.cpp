#include "graphics/DeviceBatcher.h"
#include "graphics/Direct3DDevice.h"
#include "tests/support/RecordingGraphicsApi.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kx;
using namespace kx::graphics;
using namespace kx::platform;

namespace {

class DeviceBatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDirect3DDevice::SetApiFactory([this](uint32_t) {
            api = new test::CRecordingGraphicsApi;
            return api;
        });
        ASSERT_TRUE(CDirect3DDevice::Instance().CreateOrResetDevice(nullptr, 800, 600, false));
        device = api->Device();
        batcher = std::make_unique<CDeviceBatcher>();
        ASSERT_TRUE(batcher->InitDeviceStates());
        device->AddRef();
    }
    void TearDown() override
    {
        batcher.reset();
        CDirect3DDevice::Instance().Release(false);
        device->Release();
    }

    IDeviceTexture* MakeTexture()
    {
        IDeviceTexture* texture = nullptr;
        device->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture);
        textures.emplace_back(texture, [](IDeviceTexture* t) { t->Release(); });
        return texture;
    }

    static std::vector<ScreenVertex> Quad(float x, float y)
    {
        auto v = [](float x, float y, float u, float w) { return ScreenVertex{x, y, 0, 1, 0xFFFFFFFF, 0, u, w}; };
        return {v(x, y, 0, 0), v(x + 10, y, 1, 0), v(x, y + 10, 0, 1),
                v(x + 10, y, 1, 0), v(x + 10, y + 10, 1, 1), v(x, y + 10, 0, 1)};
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
    device->ClearRecords();
    batcher->EndScene();
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(device->draws[0].primitiveCount, 4u);
    EXPECT_EQ(device->draws[0].textures[0], texture);
}

} // namespace
