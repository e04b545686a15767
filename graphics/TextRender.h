#pragma once
// The text layout engine's entry point, as the renderer calls it (false: the text or its flags were refused).

#include "core/misc/Color.h"
#include "core/misc/Rect.h"

#include <cstdint>
#include <string_view>

namespace kx::graphics {

class CFont;
class CRenderStateStack;
class CRenderer;

class ITextRender {
public:
    virtual bool RenderText(CRenderer& renderer, CRenderStateStack& states, const CFont& font,
                            const std::u16string_view& text, misc::Rect<int>& rect, uint32_t flags, int length,
                            const Color& textColor, const Color& lineBackground, const Color& selectedText,
                            const Color& selection, int selectionStart, int selectionEnd) = 0;

protected:
    ~ITextRender() = default;
};

} // namespace kx::graphics
