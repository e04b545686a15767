#pragma once
// The walk module of GetCharRect: stops at the target character with its box.

#include "graphics/text/TextRender.h"

namespace kx::graphics {

class WalkModuleCharPosCalculator final : public CTextRender::WalkModule {
public:
    void Set(misc::Rect<int>* result, uint32_t target) { m_result = result, m_target = target; }
    bool OnChar(const CTextRender::WalkParams& params, const CTextRender::WalkChar& c) override;

private:
    misc::Rect<int>* m_result = nullptr;
    uint32_t m_target = 0;
};

} // namespace kx::graphics
