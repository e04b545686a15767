#pragma once
// The graphics device on an OpenGL 3.3 core context of an SDL window. Device loss does not
// happen here: the cooperative level is always Ok and Reset only takes the new window size.

#include "platform/DeviceRef.h"
#include "platform/GraphicsDevice.h"
#include "platform/gl/GLFunctions.h"
#include "platform/gl/GLPrograms.h"
#include "platform/gl/GLVertexStream.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;

namespace kx::platform::gl {

class CGLSurface;

class CGLDevice final : public CDeviceObject<IGraphicsDevice> {
public:
    // Creates the context on window; Valid() tells whether that worked (Error() says why not).
    CGLDevice(SDL_Window* window, const PresentParameters& parameters);
    ~CGLDevice() override;
    bool Valid() const { return m_context != nullptr; }
    const std::string& Error() const { return m_error; }

    HResult TestCooperativeLevel() override;
    HResult Reset(PresentParameters* parameters) override;
    HResult GetDeviceCaps(DeviceCaps* caps) override;
    HResult GetRenderTarget(uint32_t index, IDeviceSurface** surface) override;
    HResult SetRenderTarget(uint32_t index, IDeviceSurface* surface) override;
    HResult GetBackBuffer(uint32_t swapChain, uint32_t index, IDeviceSurface** surface) override;
    HResult SetRenderState(uint32_t state, uint32_t value) override;
    HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
    HResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
    HResult SetTexture(uint32_t stage, IDeviceTexture* texture) override;
    HResult SetFVF(uint32_t format) override;
    HResult SetPixelShader(IDevicePixelShader* shader) override;
    HResult SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) override;
    HResult GetPixelShaderConstantF(uint32_t startRegister, float* data, uint32_t count) override;
    HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                          uint32_t pool, IDeviceTexture** texture) override;
    HResult CreatePixelShader(const ShaderCode& code, IDevicePixelShader** shader) override;
    HResult CreateQuery(uint32_t type, IDeviceQuery** query) override;
    HResult BeginScene() override;
    HResult EndScene() override;
    HResult Clear(uint32_t rectCount, const DeviceRect* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil) override;
    HResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;
    HResult Present() override;

    // Whether triangles reaching past the target are cut to it here (the default) or left to the GL's own clipping,
    // which tests compare against.
    void ClipToTarget(bool on) { m_clipToTarget = on; }

    // The vertex stream of the immediate draws; null when the context could not be made.
    const CGLVertexStream* Stream() const { return m_stream.get(); }

    static constexpr uint32_t Stages = 2;
    static constexpr uint32_t ConstantRegisters = 224;

private:
    void MakeCurrent();
    void BindTarget();
    void ApplyBlend();
    const GLProgram* CombinerProgram(VertexColour colour);
    void TargetSize(uint32_t* width, uint32_t* height);

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::string m_error;
    DeviceRef<CGLSurface> m_backBuffer;
    DeviceRef<IDeviceSurface> m_renderTarget;
    bool m_inScene = false;

    std::array<uint32_t, 256> m_renderStates{};
    std::array<std::array<uint32_t, 32>, Stages> m_stageStates{};
    // Bound objects are held, so that releasing one while it is bound leaves nothing dangling here.
    std::array<DeviceRef<IDeviceTexture>, Stages> m_textures;
    DeviceRef<IDevicePixelShader> m_pixelShader;
    uint32_t m_fvf = ScreenVertexFormat;
    std::vector<float> m_constants;

    GLuint m_vertexArray = 0;
    std::unique_ptr<CGLVertexStream> m_stream;
    GLuint m_constantBuffer = 0;
    std::array<GLuint, Stages> m_samplers{};
    std::array<std::array<uint32_t, 8>, Stages> m_samplerStates{};
    std::unordered_map<uint64_t, GLProgram> m_combiners;
    bool m_clipToTarget = true;
    std::vector<uint8_t> m_clipped; // the vertices of the last draw that reached past the target, cut to it
};

} // namespace kx::platform::gl
