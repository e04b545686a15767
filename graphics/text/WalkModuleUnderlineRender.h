#pragma once
// Underlines each line, a fixed distance below the font's baseline.

#include "graphics/text/TextRender.h"

namespace kx::graphics {

class WalkModuleUnderlineRender final : public CTextRender::WalkModule {
public:
    void Set(CRenderer* renderer) { m_renderer = renderer; }
    bool OnLineLayout(const CTextRender::WalkParams& params, uint32_t line, int32_t y, int32_t x,
                      int32_t width) override;

private:
    CRenderer* m_renderer = nullptr;
};

} // namespace kx::graphics
