#pragma once
// A localised text drawn with a bitmap font inside the widget's rectangle (less its insets): justification,
// word wrap, underline and a font scale that scales the whole label from its origin. A text too long for the
// rectangle is cut to what fits and ends with an ellipsis; nothing of it is drawn outside the rectangle.

#include "core/misc/Color.h"
#include "core/text/LocalString.h"
#include "gui/Widget.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kx::graphics {
class CFont;
}

namespace kx::gui {

enum JustificationH : int { JustifyLeft = -1, JustifyCenterH = 0, JustifyRight = 1 };
enum JustificationV : int { JustifyTop = -1, JustifyCenterV = 0, JustifyBottom = 1 };

class CLabelWidget : public CWidget {
public:
    CLabelWidget();
    // text: a key of the string table (or plain text), resolved at once.
    CLabelWidget(graphics::CFont* font, const std::u16string& text, const Id& id, int layer, unsigned broadcastMask);

    void SetText(std::u16string text);
    const std::u16string& GetText() const { return m_text.GetText(); }
    void SetFont(graphics::CFont* font) { m_font = font; }
    graphics::CFont* GetFont() const { return m_font; }
    // Kept within 0.1 .. 100.
    void SetFontScale(float scale);
    float GetFontScale() const { return m_fontScale; }
    void SetWordBreak(bool wordBreak) { m_wordBreak = wordBreak; }
    void SetUnderline(bool underline) { m_underline = underline; }
    void SetJustifications(JustificationH horizontal, JustificationV vertical);
    uint32_t GetJustification() const { return m_justification; }
    // exact: take the text's size; else only grow to it.
    void ResizeToFitText(bool exact);

    FloatVector GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;
    void DoUpdate() override;

private:
    // How the text is drawn in a text rectangle with the flags of the drawing: whole, or cut (shown) to end with
    // an ellipsis; clipped to the label when it does not fit.
    struct Fitted {
        std::u16string text;
        const graphics::CFont* font = nullptr;
        uint64_t fontGeneration = 0;
        int width = -1, height = -1;
        uint32_t flags = 0;
        std::u16string shown;
        bool cut = false;
        bool clipped = false;
    };
    // Where a text laid out in a rectangle passes its edges.
    struct Overflow {
        bool wide = false; // a line wider than the rectangle (a word, where the text wraps)
        bool tall = false;
        bool pastFirstLine = false; // a line below the rectangle after the first
    };

    misc::Rect<int> TextRect() const;
    // The flags that place the text: its justification and word wrap.
    uint32_t LayoutFlags() const;
    // The text's size as laid out in rect, from the rectangle's top whatever the vertical justification.
    misc::Vector<int> MeasureText(std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags) const;
    Overflow Overflows(std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags) const;
    const Fitted& FitText(const misc::Rect<int>& rect, uint32_t flags) const;

    misc::CLocalString m_text;
    graphics::CFont* m_font = nullptr;
    graphics::Color m_selectionColor{0, 0, 0, 0};
    uint32_t m_justification = 0;
    float m_fontScale = 1.0f;
    bool m_wordBreak = false;
    bool m_underline = false;
    // Kept from one frame to the next: a label is drawn every frame and its text changes seldom.
    mutable Fitted m_fitted;
};

} // namespace kx::gui
