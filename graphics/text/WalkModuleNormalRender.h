#pragma once
// Draws the glyphs (and line backgrounds): glyph quads are gathered during the walk and pushed to the device
// batcher at its end, so they cover the backgrounds, lines and selections drawn meanwhile.

#include "graphics/text/TextRender.h"
#include "platform/DeviceTypes.h"

namespace kx::platform {
class IDeviceTexture;
}

#include <vector>

namespace kx::graphics {

class CDeviceBatcher;

class WalkModuleNormalRender final : public CTextRender::WalkModule {
public:
    void Set(CDeviceBatcher* batcher, CRenderStateStack* states, CRenderer* renderer);
    bool OnBegin(const CTextRender::WalkParams& params) override;
    bool OnLineLayout(const CTextRender::WalkParams& params, uint32_t line, int32_t y, int32_t x,
                      int32_t width) override;
    bool OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c) override;
    bool OnEnd(const CTextRender::WalkParams& params) override;

private:
    CDeviceBatcher* m_batcher = nullptr;
    CRenderStateStack* m_states = nullptr;
    CRenderer* m_renderer = nullptr;
    platform::IDeviceTexture* m_texture = nullptr;
    // Keeps its capacity from one text to the next.
    std::vector<platform::ScreenVertex> m_vertices;
    uint32_t m_normalColor = 0;
    uint32_t m_selectedColor = 0;
};

} // namespace kx::graphics
