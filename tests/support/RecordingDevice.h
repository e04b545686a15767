/*
 * Implements the platform's device interfaces in ordinary memory, so drawing code can run in a
 * test and be checked afterwards. The device hands out textures, shaders and queries through its
 * create calls, and a texture is a list of surfaces whose bytes tests can read directly. What the
 * caller did ends up in two logs, text lines and draw records, beside the current state tables.
 * Tests steer the other way, through public result fields set before the call that should fail.
 * Textures, shaders and queries also count their living instances, which exposes a reference that
 * was not released.
 */
#pragma once
// A graphics device for tests: keeps the states it is given, records every call as a line of
// text and every draw with its vertices, holds textures in memory, and fails on request so the
// device-loss and error paths can be driven.

#include "platform/GraphicsDevice.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace kx::test {

// Declared ahead because the texture holds pointers to surfaces and the surface holds a pointer
// back to its texture.
class CRecordingSurface;

class CRecordingTexture final : public platform::CDeviceObject<platform::IDeviceTexture> {
public:
    CRecordingTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool);
    ~CRecordingTexture() override;

    // The count comes from the surfaces held, so it need not equal the levels argument given to
    // the constructor.
    uint32_t GetLevelCount() override { return uint32_t(m_levels.size()); }
    platform::HResult GetLevelDesc(uint32_t level, platform::SurfaceDesc* desc) override;
    platform::HResult GetSurfaceLevel(uint32_t level, platform::IDeviceSurface** surface) override;
    platform::HResult LockRect(uint32_t level, platform::LockedRect* locked, const platform::DeviceRect* rect,
                               uint32_t flags) override;
    platform::HResult UnlockRect(uint32_t level) override;

    // Adds no reference, so the caller must not release the result. A level past the end throws
    // std::out_of_range, which shows up as a test failure instead of a stray read.
    CRecordingSurface* Level(uint32_t level) { return m_levels.at(level); }
    // Bytes of level 0, rows at Pitch().
    const std::vector<uint8_t>& Bytes() const;
    int32_t Pitch() const;
    // Static, so a test can still ask after the last texture is gone and compare the number with
    // the one it saw before.
    static int Alive() { return s_alive; }

    // Makes the next lock fail (the texture manager's upload error path).
    platform::HResult lockResult = platform::result::Ok;

private:
    std::vector<CRecordingSurface*> m_levels;
    static inline int s_alive = 0;
};

// Pixel storage for one texture level or for the device's back buffer. Its description, bytes and
// lock bookkeeping are public so that tests can inspect them without going through a lock.
class CRecordingSurface final : public platform::CDeviceObject<platform::IDeviceSurface> {
public:
    CRecordingSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t usage, uint32_t pool,
                      CRecordingTexture* owner);

    platform::HResult GetDesc(platform::SurfaceDesc* desc) override;
    platform::HResult LockRect(platform::LockedRect* locked, const platform::DeviceRect* rect, uint32_t flags) override;
    platform::HResult UnlockRect() override;

    CRecordingTexture* Owner() const { return m_owner; }
    // Clears only the back pointer. There is no reference to give back, since the owner was never
    // counted; after this Owner() returns null instead of a dangling address.
    void Detach() { m_owner = nullptr; }
    // The 32-bit pixel at (x, y) of a 32-bit surface.
    uint32_t Pixel(uint32_t x, uint32_t y) const;
    void Fill(uint32_t color);

    platform::SurfaceDesc desc;
    int32_t pitch = 0;
    std::vector<uint8_t> bytes;
    bool locked = false;
    uint32_t lockCount = 0;
    uint32_t lastLockFlags = 0;
    // Separate from the texture's own lockResult, so a surface can be given a result of its own.
    platform::HResult lockResult = platform::result::Ok;

private:
    CRecordingTexture* m_owner; // not counted: the texture owns its levels
};

class CRecordingPixelShader final : public platform::CDeviceObject<platform::IDevicePixelShader> {
public:
    // In the initialiser the outer name is the member and the inner one the parameter, so the
    // member is set from the argument.
    explicit CRecordingPixelShader(const platform::ShaderCode& code) : code(code) { ++s_alive; }
    ~CRecordingPixelShader() override { --s_alive; }
    static int Alive() { return s_alive; }
    platform::ShaderCode code;

private:
    static inline int s_alive = 0;
};

class CRecordingQuery final : public platform::CDeviceObject<platform::IDeviceQuery> {
public:
    explicit CRecordingQuery(uint32_t pendingPolls) : m_pending(pendingPolls) { ++s_alive; }
    ~CRecordingQuery() override { --s_alive; }
    platform::HResult Issue(uint32_t flags) override;
    platform::HResult GetData(void* data, uint32_t size, uint32_t flags) override;
    static int Alive() { return s_alive; }
    uint32_t issued = 0;
    uint32_t polls = 0;

private:
    uint32_t m_pending;
    static inline int s_alive = 0;
};

// A snapshot of one draw. The vertices sit in a vector of its own, so they outlast the caller's
// array, but the texture, shader and target are plain pointers without a reference. Compare them
// by address, and follow them only while the test knows the object still lives.
struct DrawRecord {
    uint32_t primitiveType = 0;
    uint32_t primitiveCount = 0;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    std::vector<uint8_t> bytes;
    // Covers two texture stages, although the device tracks eight.
    std::array<platform::IDeviceTexture*, 2> textures{};
    uint32_t srcBlend = 0;
    uint32_t destBlend = 0;
    platform::IDevicePixelShader* pixelShader = nullptr;
    platform::IDeviceSurface* renderTarget = nullptr;
    bool inScene = false;

    // Steps by the size of ScreenVertex and not by stride, so it is meaningful only for draws
    // whose stride equals that size: Vertex(2) starts at byte 2 * sizeof(ScreenVertex). The index
    // is not checked and must stay below the number of vertices stored in bytes.
    const platform::ScreenVertex& Vertex(uint32_t i) const
    {
        return reinterpret_cast<const platform::ScreenVertex*>(bytes.data())[i];
    }
};

class CRecordingDevice final : public platform::CDeviceObject<platform::IGraphicsDevice> {
public:
    explicit CRecordingDevice(const platform::PresentParameters& parameters);
    ~CRecordingDevice() override;

    platform::HResult TestCooperativeLevel() override;
    platform::HResult Reset(platform::PresentParameters* parameters) override;
    platform::HResult GetDeviceCaps(platform::DeviceCaps* caps) override;
    platform::HResult GetRenderTarget(uint32_t index, platform::IDeviceSurface** surface) override;
    platform::HResult SetRenderTarget(uint32_t index, platform::IDeviceSurface* surface) override;
    platform::HResult GetBackBuffer(uint32_t swapChain, uint32_t index, platform::IDeviceSurface** surface) override;
    platform::HResult SetRenderState(uint32_t state, uint32_t value) override;
    platform::HResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
    platform::HResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
    platform::HResult SetTexture(uint32_t stage, platform::IDeviceTexture* texture) override;
    platform::HResult SetFVF(uint32_t format) override;
    platform::HResult SetPixelShader(platform::IDevicePixelShader* shader) override;
    platform::HResult SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) override;
    platform::HResult GetPixelShaderConstantF(uint32_t startRegister, float* data, uint32_t count) override;
    platform::HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                    uint32_t pool, platform::IDeviceTexture** texture) override;
    platform::HResult CreatePixelShader(const platform::ShaderCode& code,
                                        platform::IDevicePixelShader** shader) override;
    platform::HResult CreateQuery(uint32_t type, platform::IDeviceQuery** query) override;
    platform::HResult BeginScene() override;
    platform::HResult EndScene() override;
    platform::HResult Clear(uint32_t rectCount, const platform::DeviceRect* rects, uint32_t flags, uint32_t color,
                            float z, uint32_t stencil) override;
    platform::HResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                                      uint32_t stride) override;
    platform::HResult Present() override;

    // Everything the device was told, one line per call, e.g. "SetRenderState(27, 1)".
    std::vector<std::string> calls;
    std::vector<DrawRecord> draws;
    // Lines of `calls` that start with prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
    // Empties the two logs only. Current states, counters and the results to give stay as they
    // are, so a test can set things up, clear, and then look at just the calls that follow.
    void ClearRecords()
    {
        calls.clear();
        draws.clear();
    }

    // Current states as the device holds them.
    std::map<uint32_t, uint32_t> renderStates;
    // The array index is the stage and the map key is the state type; samplerStates is laid out
    // the same way by sampler.
    std::array<std::map<uint32_t, uint32_t>, 8> stageStates;
    std::array<std::map<uint32_t, uint32_t>, 8> samplerStates;
    std::array<platform::IDeviceTexture*, 8> textures{};
    platform::IDevicePixelShader* pixelShader = nullptr;
    uint32_t fvf = 0;
    // Register r starts at index 4 * r, so register 3 occupies elements 12 to 15.
    std::vector<float> shaderConstants; // 4 floats per register
    // Returned without an added reference; the caller must not release it.
    CRecordingSurface* BackBuffer() const { return m_backBuffer; }
    platform::IDeviceSurface* RenderTarget() const { return m_renderTarget; }
    const platform::PresentParameters& Parameters() const { return m_parameters; }
    bool InScene() const { return m_inScene; }

    // Results to give; set by tests to drive failure paths.
    platform::HResult cooperativeLevel = platform::result::Ok;
    platform::HResult resetResult = platform::result::Ok;
    platform::HResult beginSceneResult = platform::result::Ok;
    platform::HResult presentResult = platform::result::Ok;
    platform::HResult createQueryResult = platform::result::Ok;
    platform::HResult createTextureResult = platform::result::Ok;
    platform::HResult createPixelShaderResult = platform::result::Ok;
    platform::HResult backBufferResult = platform::result::Ok;
    uint32_t queryPendingPolls = 2; // GetData answers False this often before Ok
    // Public so that a test can change what the device claims to support. The recording api's
    // GetDeviceCaps also answers from this field once it has created a device.
    platform::DeviceCaps caps;

    uint32_t presentCount = 0;
    uint32_t resetCount = 0;
    uint32_t createQueryCount = 0;
    uint32_t createTextureCount = 0;
    CRecordingQuery* lastQuery = nullptr; // valid while the caller holds it

private:
    void Record(std::string line);
    void MakeBackBuffer();

    platform::PresentParameters m_parameters;
    CRecordingSurface* m_backBuffer = nullptr;
    // Held through the interface because SetRenderTarget accepts any surface, while the back
    // buffer is known to be a recording surface.
    platform::IDeviceSurface* m_renderTarget = nullptr;
    bool m_inScene = false;
};

} // namespace kx::test
