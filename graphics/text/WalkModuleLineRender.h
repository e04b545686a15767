#pragma once
// Draws a stroke along each laid-out line of text, in the text colour: the underline or the strikethrough. The two
// differ only in where the stroke runs and how far it reaches: the underline 8 pixels below the font's baseline,
// ending with the line; the strikethrough a third of the baseline value below the baseline, running 30 pixels past
// the line's end.

#include "graphics/text/TextRender.h"

namespace kx::graphics {

class WalkModuleLineRender final : public CTextRender::WalkModule {
public:
    enum class Kind { Underline, Strikethrough };

    explicit WalkModuleLineRender(Kind kind) : m_kind(kind) {}
    void Set(CRenderer* renderer) { m_renderer = renderer; }
    bool OnLineLayout(const CTextRender::WalkParams& params, uint32_t line, int32_t y, int32_t x,
                      int32_t width) override;

private:
    Kind m_kind;
    CRenderer* m_renderer = nullptr;
};

} // namespace kx::graphics
