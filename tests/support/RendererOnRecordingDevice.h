#pragma once
// A renderer on the recording device at a fixed client size, for tests and benchmarks that read the draws
// back: the device factory is installed for the renderer's life and removed with it.

#include "graphics/Renderer.h"
#include "tests/support/RecordingGraphicsApi.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kx::test {

class CRendererOnRecordingDevice {
public:
    using ViewportHook = std::function<void(const misc::Rect<float>& active, const misc::Vector<float>& scale)>;

    CRendererOnRecordingDevice(uint32_t width, uint32_t height, ViewportHook viewport = {});
    ~CRendererOnRecordingDevice();
    CRendererOnRecordingDevice(const CRendererOnRecordingDevice&) = delete;
    CRendererOnRecordingDevice& operator=(const CRendererOnRecordingDevice&) = delete;

private:
    class Host;
    std::unique_ptr<Host> m_host;

public:
    // Whether the renderer's window started.
    bool ok = false;
    CRecordingGraphicsApi* api = nullptr;
    std::unique_ptr<graphics::CRenderer> renderer;
};

} // namespace kx::test
