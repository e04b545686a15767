#pragma once
// The rendering device: states, textures, pixel shaders, scenes and presentation.
// Implemented on OpenGL (platform/gl) and by the recording device of the tests.

#include "platform/DeviceResources.h"
#include "platform/ShaderCode.h"

namespace kx::platform {

class IGraphicsDevice : public IDeviceObject {
public:
    // Ok while the device works; DeviceLost, or DeviceNotReset once it can be reset.
    virtual HResult TestCooperativeLevel() = 0;
    virtual HResult Reset(PresentParameters* parameters) = 0;
    virtual HResult GetDeviceCaps(DeviceCaps* caps) = 0;

    // The caller owns one reference to the returned surface.
    virtual HResult GetRenderTarget(uint32_t index, IDeviceSurface** surface) = 0;
    virtual HResult SetRenderTarget(uint32_t index, IDeviceSurface* surface) = 0;
    virtual HResult GetBackBuffer(uint32_t swapChain, uint32_t index, IDeviceSurface** surface) = 0;

    virtual HResult SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
    virtual HResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
    virtual HResult SetTexture(uint32_t stage, IDeviceTexture* texture) = 0;
    virtual HResult SetFVF(uint32_t format) = 0;
    virtual HResult SetPixelShader(IDevicePixelShader* shader) = 0;
    // Constants are registers of four floats.
    virtual HResult SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t registerCount) = 0;
    virtual HResult GetPixelShaderConstantF(uint32_t startRegister, float* data, uint32_t registerCount) = 0;

    virtual HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                  uint32_t pool, IDeviceTexture** texture) = 0;
    virtual HResult CreatePixelShader(const ShaderCode& code, IDevicePixelShader** shader) = 0;
    virtual HResult CreateQuery(uint32_t type, IDeviceQuery** query) = 0;

    virtual HResult BeginScene() = 0;
    virtual HResult EndScene() = 0;
    // rects null clears the whole render target.
    virtual HResult Clear(uint32_t rectCount, const DeviceRect* rects, uint32_t flags, uint32_t color, float z,
                          uint32_t stencil) = 0;
    virtual HResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) = 0;
    virtual HResult Present() = 0;
};

} // namespace kx::platform
