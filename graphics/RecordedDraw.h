#pragma once

#include "graphics/device/BlendModes.h"
#include "platform/DeviceTypes.h"

#include <cstdint>
#include <vector>

namespace kx::platform {
class IDeviceTexture;
class IDevicePixelShader;
} // namespace kx::platform

namespace kx::graphics {

// One push of vertices as it reached the device batcher, in screen vertices, with the texture, shader and blending
// it was drawn with: what a measurement replays to see the cost of drawing a frame without anything that decided
// what to draw. The device objects are borrowed: a recording is replayed only while the frame's textures and
// shaders are still loaded.
struct RecordedDraw {
    uint32_t kind = 0;
    platform::IDeviceTexture* texture = nullptr;
    platform::IDevicePixelShader* shader = nullptr;
    BlendModes blend{};
    std::vector<platform::ScreenVertex> vertices;
};

} // namespace kx::graphics
