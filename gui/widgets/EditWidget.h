#pragma once
// The text entry field: a one-line or multi-line editor of a wide text with a caret, mouse and keyboard
// selection, clipboard commands, an undo history, optional scroll bars, a background and a length limit.
// Tells the parent "got_focus", "lost_focus" and "text_changed".

#include "core/misc/Color.h"
#include "core/misc/Rect.h"
#include "graphics/texture/Image.h"
#include "gui/Widget.h"
#include "gui/widgets/EditHistory.h"
#include "gui/widgets/EditText.h"
#include "gui/widgets/LabelWidget.h"

#include <optional>
#include <string>
#include <utility>

namespace kx::graphics {
class CFont;
}

namespace kx::gui {

class CImageWidget;
class CScrollWidget;

class CEditWidget : public CWidget {
public:
    enum EditColors : int { ColorText = 0, ColorSelectedText = 1, ColorSelection = 2 };

    // The widget factory's form: no images, no text, no font, no insets.
    CEditWidget();
    CEditWidget(const graphics::CImage& back, const graphics::CImage& caret, const std::u16string& text,
                graphics::CFont* font, const Insets<float>& insets, const Id& id, int layer, unsigned broadcastMask);
    ~CEditWidget() override;

    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnChar(uint16_t character, int keyboardState, uint32_t keyData, bool broadcast) override;
    bool OnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast) override;
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;
    void SetFocused(bool focused) override;
    virtual void OnTextChanged();

    void SetText(const std::u16string& text);
    const std::u16string& GetText() const { return m_text; }
    void SelectText(int a, int b);
    void SetMaxChars(unsigned maxChars) { m_maxChars = maxChars; }
    // Characters this field takes besides letters, digits, spaces and line breaks, even those forbidden for every
    // edit ("allowed_chars" of its XML): a name field takes the hyphen and apostrophe of "Jean-Luc" and "O'Neil".
    void SetAllowedChars(std::u16string chars) { m_allowedChars = std::move(chars); }
    const std::u16string& GetAllowedChars() const { return m_allowedChars; }
    void SetTextJustification(JustificationH justification);
    // False for an index outside the three colours.
    bool SetEditColors(int index, const graphics::Color& color);
    const graphics::Color& GetEditColor(EditColors index) const { return m_colors[index]; }

    static void EnableClipboard(bool enable);
    static bool IsClipboardEnabled();
    static void SetForbiddenChars(const char16_t* chars);

    int GetCaretPos() const { return m_caret; }
    int GetSelectionStart() const { return m_selStart; }
    int GetSelectionEnd() const { return m_selEnd; }
    graphics::CFont* GetFont() const { return m_font; }
    CImageWidget* GetCaret() const { return m_caretImage.get(); }
    CImageWidget* GetBack() const { return m_back.get(); }
    CScrollWidget* GetHorizontalScroll() const { return m_hScroll.get(); }
    const CEditHistory& GetHistory() const { return m_history; }
    // Widget coordinates to a caret index.
    int HitTest(const IntVector& pos) const;

private:
    void Build(const graphics::CImage& back, const graphics::CImage& caret);
    void FitSize(float width, float height);
    misc::Rect<int> TextArea() const;
    uint32_t TextFlags() const { return m_justification + m_verticalFlag; }
    bool CharRect(const std::u16string& text, int index, misc::Rect<int>& out) const;
    // The rectangle of the character before the caret, as the caret and the up and down keys measure it.
    misc::Rect<int> CaretCharRect(bool keepBreak, std::u16string& measured) const;
    void SetCaret(int position, bool scrollIntoView);
    void SetTextKeepCaret(const std::u16string& text);
    void ReplaceText(const std::u16string& text, bool keepCaret);
    void UpdateScrollBars();
    void ClampSelection();
    bool HasSelection() const { return m_selStart != m_selEnd; }
    int Anchor() const { return m_caret == m_selStart ? m_selEnd : m_selStart; }
    void EraseSelection();
    void Paste();
    std::u16string SelectedText() const { return m_text.substr(size_t(m_selStart), size_t(m_selEnd - m_selStart)); }

    // The steps of OnKeyDown, each for its group of keys: a value when the key is one of them (whether the key
    // was used), none when it is not.
    std::optional<bool> MoveKey(int key, bool shift);
    std::optional<bool> EditKey(int key, bool control, int keyboardState);
    bool ControlKey(int key);
    // The caret to the character index, the selection grown from its anchor with shift, else collapsed.
    void MoveCaret(int to, bool shift);
    // Where up or down lands: the index under the caret's middle one line away (the end from the last line down).
    int LineAway(bool up);

    CEditHistory m_history;
    graphics::CFont* m_font;
    std::u16string m_text;
    uint32_t m_justification = 32;
    uint32_t m_verticalFlag = 0x200;
    Insets<float> m_textInsets;
    unsigned m_maxChars = 0;
    std::u16string m_allowedChars;
    graphics::Color m_colors[3];
    boost::intrusive_ptr<CImageWidget> m_back;
    boost::intrusive_ptr<CImageWidget> m_caretImage;
    boost::intrusive_ptr<CScrollWidget> m_hScroll;
    boost::intrusive_ptr<CScrollWidget> m_vScroll;
    bool m_multiline = false;
    int m_caret = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    bool m_selecting = false;
};

} // namespace kx::gui
