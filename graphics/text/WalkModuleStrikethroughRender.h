#pragma once
// Strikes each line through at a third above the font's baseline; the stroke runs 30 pixels past the line.

#include "graphics/text/TextRender.h"

namespace kx::graphics {

class WalkModuleStrikethroughRender final : public CTextRender::WalkModule {
public:
    void Set(CRenderer* renderer) { m_renderer = renderer; }
    bool OnLineLayout(const CTextRender::WalkParams& params, uint32_t line, int32_t y, int32_t x,
                      int32_t width) override;

private:
    CRenderer* m_renderer = nullptr;
};

} // namespace kx::graphics
