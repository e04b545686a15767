#pragma once
// The walk module of GetTextSize: the widest line and the bottom of the last.

#include "graphics/text/TextRender.h"

namespace kx::graphics {

class WalkModuleTextSizeCalculator final : public CTextRender::WalkModule {
public:
    void Set(misc::Vector<int>* size) { m_size = size; }
    bool OnLineLayout(const CTextRender::WalkParams& params, uint32_t line, int32_t y, int32_t x,
                      int32_t width) override;

private:
    misc::Vector<int>* m_size = nullptr;
};

} // namespace kx::graphics
