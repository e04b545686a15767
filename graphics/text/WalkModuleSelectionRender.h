#pragma once
// Draws one filled rectangle in the selection colour per run of selected characters on a line.

#include "graphics/text/TextRender.h"

namespace kx::graphics {

class WalkModuleSelectionRender final : public CTextRender::WalkModule {
public:
    void Set(CRenderer* renderer) { m_renderer = renderer; }
    bool OnBegin(const CTextRender::WalkParams& params) override;
    bool OnLineLayout(const CTextRender::WalkParams& params, uint32_t line, int32_t y, int32_t x,
                      int32_t width) override;
    bool OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c) override;
    bool OnEnd(const CTextRender::WalkParams& params) override;

private:
    void Flush(const CTextRender::WalkParams& params);

    CRenderer* m_renderer = nullptr;
    bool m_pending = false;
    misc::Rect<float> m_rect;
};

} // namespace kx::graphics
