#pragma once
// A localised text drawn with a bitmap font inside the widget's rectangle (less its insets): justification,
// word wrap, underline and a font scale that scales the whole label from its origin.

#include "core/misc/Color.h"
#include "core/text/LocalString.h"
#include "gui/Widget.h"

#include <string>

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
    misc::Rect<int> TextRect() const;

    misc::CLocalString m_text;
    graphics::CFont* m_font = nullptr;
    graphics::Color m_selectionColor{0, 0, 0, 0};
    uint32_t m_justification = 0;
    float m_fontScale = 1.0f;
    bool m_wordBreak = false;
    bool m_underline = false;
};

} // namespace kx::gui
