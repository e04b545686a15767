#pragma once
// Keeps the device states the drawing code wants and the ones the device has, sends only what
// changed, and collects pre-transformed vertices into one batch drawn when the primitive kind,
// the vertex format or the states change, when the batch is full, and at the end of the scene.

#include "graphics/RecordedDraw.h"
#include "graphics/Resolution.h"
#include "graphics/device/BlendModes.h"
#include "platform/DeviceRef.h"
#include "platform/GraphicsDevice.h"

#include <cstddef>
#include <vector>

namespace kx::graphics {

class CDeviceBatcher {
public:
    static constexpr uint32_t StageCount = 2;
    static constexpr uint32_t SlotCount = 25;
    static constexpr uint32_t BatchBytes = 192000;
    static constexpr uint32_t NoKind = 0x7FFFFFFF;

    // Slots of a stage record that map to sampler states.
    static constexpr uint32_t SlotAddressU = 13, SlotAddressV = 14, SlotMagFilter = 16, SlotMinFilter = 17,
                              SlotMipFilter = 18;

    struct StageRecord {
        platform::IDeviceTexture* texture = nullptr;
        uint32_t slots[SlotCount] = {};
        bool operator==(const StageRecord& other) const;
    };

    CDeviceBatcher();
    CDeviceBatcher(const CDeviceBatcher&) = delete;
    CDeviceBatcher& operator=(const CDeviceBatcher&) = delete;

    // Sets the fixed device states; after every device creation or reset. False without a device.
    bool InitDeviceStates();
    bool BeginScene();
    bool EndScene();
    // Clears the render target now; argb is the packed A8R8G8B8 colour.
    void Clear(uint32_t argb);

    void SetStageTexture(uint32_t stage, platform::IDeviceTexture* texture);
    void SetStageState(uint32_t stage, uint32_t slot, uint32_t value);
    void SetBlendMode(BlendModes mode);
    void SetPixelShader(platform::IDevicePixelShader* shader);
    // null draws into the back buffer. The batcher holds a count on the target until another is set: whoever made
    // it may let it go first (a script's object collected while its surface is the target).
    void SetRenderTarget(platform::IDeviceTexture* texture);
    // Lets go of the target without telling the device, whose objects are about to go (device release).
    void ForgetRenderTarget();

    void PushVertices(uint32_t kind, const void* vertices, uint32_t count, uint32_t format, uint32_t stride);
    void PushScreenVertices(uint32_t kind, const platform::ScreenVertex* vertices, uint32_t count);
    void Flush();
    void ApplyStates(bool force);
    bool StatesDiffer() const;

    // While set, every push of screen vertices is also appended to the list with the states it is drawn with.
    void SetDrawRecording(std::vector<RecordedDraw>* draws) { m_recording = draws; }

    void EnumerateDisplayModes(std::vector<Resolution>& modes);
    // Traces the next frame into a snapshot report; call between frames.
    void EnableTrace() { m_trace = true; }

    // Read access for the renderer and the tests.
    BlendModes GetBlendMode() const { return BlendModes(m_wantedBlend); }
    platform::IDevicePixelShader* GetPixelShader() const { return m_wantedShader; }
    platform::IDeviceTexture* GetRenderTarget() const { return m_wantedTarget.Get(); }
    uint32_t BatchCount() const { return m_batchCount; }
    uint32_t BatchKind() const { return m_batchKind; }
    bool UsesEventQuery() const { return m_useEventQuery; }
    bool TraceEnabled() const { return m_trace; }

private:
    void SetInitialStages();
    void Append(const uint8_t* vertices, uint32_t count);

    bool m_useEventQuery = true;
    uint32_t m_vertsPerPrimitive[7] = {1, 1, 2, 1, 3, 1, 1};
    uint32_t m_minVertices[7] = {1, 1, 2, 2, 3, 3, 3};
    bool m_refusedKinds[7] = {};
    bool m_dirty = false;
    bool m_trace = false;
    uint32_t m_stageCount = StageCount;
    StageRecord m_wanted[StageCount];
    StageRecord m_applied[StageCount];
    uint32_t m_wantedBlend = BlendNormal;
    uint32_t m_appliedBlend = 0;
    platform::IDevicePixelShader* m_wantedShader = nullptr;
    platform::IDevicePixelShader* m_appliedShader = nullptr;
    platform::DeviceRef<platform::IDeviceTexture> m_wantedTarget;
    // Counted too: a new texture at a freed one's address must not pass for the target the device has.
    platform::DeviceRef<platform::IDeviceTexture> m_appliedTarget;
    uint32_t m_batchKind = NoKind;
    uint32_t m_batchFormat = 0;
    uint32_t m_batchStride = 0;
    uint32_t m_batchCount = 0;
    std::vector<RecordedDraw>* m_recording = nullptr;
    alignas(16) uint8_t m_batch[BatchBytes];
};

} // namespace kx::graphics
