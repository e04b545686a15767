/*
 * Turns key, character and mouse events into changes of a wide text, a caret index and a selection
 * range, then measures and draws the result through the text renderer. Finished edits go through
 * ReplaceText, which applies the length limit, clamps the selection, records the undo state,
 * places the caret, tells the parent and refreshes the scroll bars. The caret is kept on one end
 * of a selection, because Anchor() finds the fixed end by comparing the two. Scroll values shift
 * the rectangle from TextArea, so measuring, hit testing and drawing agree on where the text lies.
 * Load replaces the child widgets in order: images, size, then bars.
 */
#include "gui/widgets/EditWidget.h"

#include "core/KeyCodes.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "graphics/Renderer.h"
#include "graphics/text/FontManager.h"
#include "graphics/text/TextRender.h"
#include "gui/Cursor.h"
#include "gui/WidgetFactory.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/ScrollWidget.h"
#include "platform/Clipboard.h"

#include <algorithm>
#include <string_view>

namespace kx::gui {

using namespace edit_text;

namespace {

constexpr unsigned AllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
// FitSize adds these to the flags the background image already has, so the image's own flags
// survive.
constexpr uint32_t BackImageFlags = graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest;

// One switch for every edit field in the process; EnableClipboard changes it and the key handlers
// read it at each key press.
bool g_clipboardEnabled = true;

// One list shared by all edit fields. Being a function-local static, it is built on first use, so
// a call during static initialisation still finds a constructed string.
std::u16string& ForbiddenChars()
{
    static std::u16string chars;
    return chars;
}

} // namespace

CEditWidget::CEditWidget()
    : CEditWidget(graphics::CImage(), graphics::CImage(), std::u16string(), nullptr, Insets<float>(), Id(), 0, 0)
{
}

// The mouse-move and mouse-up broadcast bits are added whatever mask the caller passes, since a
// drag selection depends on both events. The order in the body matters: Build creates the two
// images, FitSize adds them as children, and SetCaret needs the caret image's size.
CEditWidget::CEditWidget(const graphics::CImage& back, const graphics::CImage& caret, const std::u16string& text,
                         graphics::CFont* font, const Insets<float>& insets, const Id& id, int layer,
                         unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_font(font), m_text(text),
      m_textInsets(insets)
{
    m_colors[ColorText] = graphics::Color(255, 255, 255, 255);
    m_colors[ColorSelectedText] = graphics::Color(255, 64, 64, 64);
    m_colors[ColorSelection] = graphics::Color(255, 192, 192, 192);
    Build(back, caret);
    const FloatVector backSize = m_back->GetSize();
    FitSize(backSize.X, backSize.Y);
    SetCaret(0, false);
    m_caretImage->AddFlags(FlagHidden);
}

// Defaulted here and not in the header, where CImageWidget and CScrollWidget are only declared:
// releasing the intrusive pointers needs the complete types.
CEditWidget::~CEditWidget() = default;

// Makes fresh background and caret images but does not add them as children; FitSize does that, so
// it must follow each call. The old images are taken out while the members still point to them. On
// the first call both pointers are null and nothing is removed.
void CEditWidget::Build(const graphics::CImage& back, const graphics::CImage& caret)
{
    if (m_back)
        RemoveWidget(m_back.get());
    if (m_caretImage)
        RemoveWidget(m_caretImage.get());
    PurgeDeadWidgets();
    m_back = new CImageWidget(back, Id(), 0, 0);
    m_caretImage = new CImageWidget(caret, Id(), 0, 0);
}

// Grows (width, height) to hold the text and one line of the font, then places the background and the caret.
void CEditWidget::FitSize(float width, float height)
{
    // The size only grows: with insets of 4 on each side, a text 120 wide and a given width of
    // 100, the width becomes 128. Without a font the given size is used as it is.
    if (m_font) {
        width = std::max(width, float(m_font->GetStringWidth(m_text)) + m_textInsets.Left + m_textInsets.Right);
        height = std::max(height, float(m_font->PixHeight) + m_textInsets.Top + m_textInsets.Bottom);
    }
    SetSize(width, height);
    m_back->GetImage().SetFlags(m_back->GetImage().GetFlags() | BackImageFlags);
    m_back->SetOffset(0, 0);
    // Anchored on all four sides, the background follows later size changes of the field.
    m_back->SetAnchors(AllAnchors);
    m_back->SetSize(width, height);
    AddWidget(m_back);
    AddWidget(m_caretImage);
}

// The text's rectangle in widget coordinates, moved by the scroll values and reduced by the bars.
// With a left inset of 4 and a horizontal scroll of 30, X is -26; with a size of 200, insets of 4
// and a vertical bar 16 wide, the width is 176. A field smaller than its insets and bars gives 0,
// not a negative size.
misc::Rect<int> CEditWidget::TextArea() const
{
    const float hW = m_hScroll ? m_hScroll->GetSize().Y : 0.0f, vW = m_vScroll ? m_vScroll->GetSize().X : 0.0f;
    const float hV = m_hScroll ? m_hScroll->GetValue() : 0.0f, vV = m_vScroll ? m_vScroll->GetValue() : 0.0f;
    using misc::SaturateTo;
    return {SaturateTo<int>(m_textInsets.Left - hV), SaturateTo<int>(m_textInsets.Top - vV),
            std::max(0, SaturateTo<int>(m_size.X - m_textInsets.Left - m_textInsets.Right - vW)),
            std::max(0, SaturateTo<int>(m_size.Y - m_textInsets.Top - m_textInsets.Bottom - hW))};
}

// Fills out even when it returns false: without a font or text the result is an empty-width
// rectangle at the text area's origin, so callers may ignore the return value.
bool CEditWidget::CharRect(const std::u16string& text, int index, misc::Rect<int>& out) const
{
    out = {TextArea().X, TextArea().Y, 0, m_font ? m_font->PixHeight : 0};
    if (!m_font || text.empty())
        return false;
    return graphics::CTextRender::Measuring().GetCharRect(*m_font, text, TextArea(), TextFlags(), 0, index, out);
}

misc::Rect<int> CEditWidget::CaretCharRect(bool keepBreak, std::u16string& measured) const
{
    measured = m_text;
    // Measures the character before the caret, or the first one when the caret is at 0.
    int i = m_caret > 0 ? m_caret - 1 : 0;
    // A break belongs to the line it ends, while a caret after it stands on the next line, so the
    // next character is measured instead. For "ab" plus a break with the caret at 3, index 3 does
    // not exist; a second break is appended to the copy to give the renderer something to measure
    // there.
    if (!measured.empty() && measured[size_t(i)] == LineBreak) {
        ++i;
        if (size_t(i) == measured.size())
            measured.push_back(LineBreak);
    }
    misc::Rect<int> r;
    CharRect(measured, i, r);
    // LineAway keeps the appended break, because it compares the caret's line with the last line
    // of the same measured text.
    if (!keepBreak)
        measured = m_text;
    return r;
}

// Clamps the position, so callers may pass -1 or a value past the end. It leaves the selection
// alone; callers must restore the rule that the caret is on one end of it, usually through
// SelectText.
void CEditWidget::SetCaret(int position, bool scrollIntoView)
{
    m_caret = std::clamp(position, 0, int(m_text.size()));
    const FloatVector caretSize = m_caretImage->GetSize();
    if (!m_font) {
        m_caretImage->SetOffset(0, 0);
        return;
    }
    misc::Rect<int> r;
    if (m_text.empty()) {
        // An empty text has no character to measure, so a space stands in for it, which gives the
        // caret the line height and the justification of real text.
        CharRect(u" ", 0, r);
        m_caretImage->SetOffset(float(r.X) - caretSize.X / 2, float(r.Y + r.Height / 2) - caretSize.Y / 2);
        return;
    }
    std::u16string measured;
    r = CaretCharRect(false, measured);
    if (scrollIntoView) {
        // The visible run of the text area starts at the left and top insets.
        const misc::Rect<int> area = TextArea();
        // The measured position already includes the scroll value, so the bar moves only by the
        // overshoot. With an inset of 4, 100 visible, and a character from 120 to 128, the value
        // rises by 128 - 4 - 100 = 24. Caret 0 resets the bar, so the very start of the text is
        // shown.
        const auto follow = [&](CScrollWidget* bar, int from, int length, float inset, int visible) {
            if (!bar)
                return;
            const float value = bar->GetValue();
            if (m_caret == 0)
                bar->SetValue(0);
            else if (float(from) < inset)
                bar->SetValue(value + float(from) - inset);
            else if (float(from + length) > inset + float(visible))
                bar->SetValue(value + float(from + length) - inset - float(visible));
        };
        follow(m_hScroll.get(), r.X, r.Width, m_textInsets.Left, area.Width);
        follow(m_vScroll.get(), r.Y, r.Height, m_textInsets.Top, area.Height);
        // Moving a bar shifts TextArea, which makes the first measurement stale.
        r = CaretCharRect(false, measured);
    }
    // At a line start the measured character is the one after the caret, so its left edge is used;
    // elsewhere it is the one before, and the right edge is used.
    const bool atLineStart = m_caret == 0 || m_text[size_t(m_caret - 1)] == LineBreak;
    const int x = atLineStart ? r.X : r.X + r.Width;
    m_caretImage->SetOffset(float(x) - caretSize.X / 2, float(r.Y + r.Height / 2) - caretSize.Y / 2);
}

void CEditWidget::ClampSelection()
{
    const int length = int(m_text.size());
    // The start is clamped first because it is the lower bound for the end; afterwards 0 <= start
    // <= end <= length holds.
    m_selStart = std::clamp(m_selStart, 0, length);
    m_selEnd = std::clamp(m_selEnd, m_selStart, length);
}

// Puts the caret at the end of the new text, while the field's own edits use SetTextKeepCaret and
// place the caret themselves.
void CEditWidget::SetText(const std::u16string& text) { ReplaceText(text, false); }

void CEditWidget::SetTextKeepCaret(const std::u16string& text) { ReplaceText(text, true); }

// Both setters end here. The cut to m_maxChars (0 means no limit) comes before the push, so the
// history receives the text as the field shows it. Undo and redo also pass through, so they push
// the restored text too.
void CEditWidget::ReplaceText(const std::u16string& text, bool keepCaret)
{
    m_text = text;
    if (m_maxChars != 0 && m_text.size() > m_maxChars)
        m_text.resize(m_maxChars);
    // Kept inside the text: a shorter text (an undo) would leave the selection beyond its end.
    ClampSelection();
    m_history.Push(m_text);
    SetCaret(keepCaret ? m_caret : int(m_text.size()), true);
    UpdateScrollBars();
    // The bars only now know the new text's length: a caret beyond the old one is scrolled into view again.
    if (m_hScroll || m_vScroll)
        SetCaret(m_caret, true);
}

void CEditWidget::UpdateScrollBars()
{
    // The parent is told before the early return, so fields without bars or a font report changes
    // as well. A parent that calls SetText while handling the notice enters ReplaceText again and
    // gets another notice.
    OnTextChanged();
    if ((!m_hScroll && !m_vScroll) || !m_font)
        return;
    const misc::Rect<int> area = TextArea();
    misc::Vector<int> size(0, 0);
    if (!m_text.empty())
        graphics::CTextRender::Measuring().GetTextSize(*m_font, m_text, area, TextFlags(), 0, size);
    if (m_hScroll) {
        // The scroll value is read before the range changes and set again afterwards, to keep the
        // view where it was as far as the new range allows.
        const float value = m_hScroll->GetValue();
        m_hScroll->SetMaxValue(float(size.X));
        m_hScroll->SetPageSize(float(area.Width));
        m_hScroll->SetValue(value);
    }
    if (m_vScroll) {
        const float value = m_vScroll->GetValue();
        m_vScroll->SetMaxValue(float(size.Y));
        m_vScroll->SetPageSize(float(area.Height));
        m_vScroll->SetValue(value);
    }
}

void CEditWidget::OnTextChanged()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("text_changed", this);
}

// Takes the ends in either order. SelectText(7, 3) gives 3 to 7; a caret at 3 or 7 stays, and a
// caret at 5 moves to 7, so Anchor() can tell the moving end from the fixed one.
void CEditWidget::SelectText(int a, int b)
{
    const int length = int(m_text.size());
    a = std::clamp(a, 0, length);
    b = std::clamp(b, 0, length);
    m_selStart = std::min(a, b);
    m_selEnd = std::max(a, b);
    if (m_caret != m_selStart && m_caret != m_selEnd)
        SetCaret(m_selEnd, true);
}

// The value is one part of TextFlags(), which adds the vertical flag to it. Other enumerators
// leave the current setting unchanged.
void CEditWidget::SetTextJustification(JustificationH justification)
{
    switch (justification) {
    case JustifyLeft:
        m_justification = 32;
        break;
    case JustifyCenterH:
        m_justification = 64;
        break;
    case JustifyRight:
        m_justification = 128;
        break;
    default:
        break;
    }
}

bool CEditWidget::SetEditColors(int index, const graphics::Color& color)
{
    if (index < ColorText || index > ColorSelection)
        return false;
    m_colors[index] = color;
    return true;
}

void CEditWidget::EnableClipboard(bool enable) { g_clipboardEnabled = enable; }
bool CEditWidget::IsClipboardEnabled() { return g_clipboardEnabled; }
// Replaces the list for all edit fields; a null pointer empties it.
void CEditWidget::SetForbiddenChars(const char16_t* chars) { ForbiddenChars() = chars ? chars : u""; }

int CEditWidget::HitTest(const IntVector& pos) const
{
    if (!m_font || m_text.empty())
        return 0;
    const misc::Rect<int> area = TextArea();
    // Subtracting the area's origin undoes both inset and scrolling: with X at -26, a click at 10
    // is 36 into the text.
    const misc::Vector<int> point(pos.X - area.X, pos.Y - area.Y);
    int index = -1;
    bool leftHalf = false, upperHalf = false;
    if (!graphics::CTextRender::Measuring().HitTest(*m_font, m_text, area, TextFlags(), 0, point, false, index,
                                                    leftHalf, upperHalf) ||
        index < 0)
        return 0;
    // A hit on the right half of a character puts the caret after it. A line break is the
    // exception: in "ab", break, "cd", a hit on the right of the break would give 3, the start of
    // the next line, so it goes back to 2 and stays on the clicked line.
    if (!leftHalf) {
        ++index;
        if (m_multiline && size_t(index - 1) < m_text.size() && m_text[size_t(index - 1)] == LineBreak)
            --index;
    }
    return std::clamp(index, 0, int(m_text.size()));
}

// Changes the text only, with no history entry and no notice to the parent, so callers must finish
// with SetTextKeepCaret. Thus typing or pasting over a selection makes a single history push.
void CEditWidget::EraseSelection()
{
    ClampSelection();
    if (m_caret == m_selEnd)
        SetCaret(m_selStart, true);
    m_text.erase(size_t(m_selStart), size_t(m_selEnd - m_selStart));
    m_caret = m_selStart;
    m_selEnd = m_selStart;
}

bool CEditWidget::OnChar(uint16_t character, int, uint32_t, bool)
{
    const char16_t c = char16_t(character);
    // A character on the field's own list skips both the typable test and the shared forbidden
    // list, but not the line break and glyph tests below.
    const bool allowedHere = c != 0 && m_allowedChars.find(c) != std::u16string::npos;
    if (!allowedHere && (!IsTypable(c) || ForbiddenChars().find(c) != std::u16string::npos))
        return false;
    if (c == LineBreak && !m_multiline)
        return false;
    if (m_font && !m_font->FindGlyph(c) && c != LineBreak)
        return false;
    ClampSelection();
    if (HasSelection())
        EraseSelection();
    if (m_maxChars != 0 && m_text.size() >= m_maxChars) {
        // The erased selection stays erased, as the user asked.
        SetTextKeepCaret(m_text);
        return false;
    }
    // The new text is stored before SelectText runs, since that clamps to the length of m_text.
    // Typing at the end of "ab" needs position 3, which the old length of 2 would cut back.
    std::u16string text = m_text;
    text.insert(size_t(m_caret), 1, c);
    m_text = text;
    // The caret stands before the new character, on neither end: the selection moves it past the character.
    SelectText(m_caret + 1, m_caret + 1);
    SetTextKeepCaret(text);
    SetCaret(m_caret, true);
    return true;
}

void CEditWidget::Paste()
{
    std::u16string pasted;
    if (!misc::ReadWindowsClipboardAsText(pasted))
        return;
    ClampSelection();
    std::u16string text = m_text;
    // A full field takes no paste unless a selection makes room. With room for only part,
    // ReplaceText cuts the tail of the whole text: limit 5, "abc" with the caret at 1 and "XYZ"
    // pasted gives "aXYZbc", then "aXYZb", with the caret at 4.
    if (!HasSelection()) {
        if (m_maxChars != 0 && text.size() >= m_maxChars)
            return;
    } else {
        EraseSelection();
        text = m_text;
    }
    text.insert(size_t(m_caret), pasted);
    const int after = m_caret + int(pasted.size());
    m_selStart = m_selEnd = m_caret;
    SetTextKeepCaret(text);
    SetCaret(after, true);
    m_selStart = m_selEnd = m_caret;
}

void CEditWidget::MoveCaret(int to, bool shift)
{
    // With nothing selected, both ends are set to the caret so that it serves as the anchor. The
    // anchor must be read before SetCaret changes m_caret: from 3, two shifted steps right select
    // 3 to 4, then 3 to 5.
    if (!HasSelection())
        m_selStart = m_selEnd = m_caret;
    const int anchor = Anchor();
    SetCaret(to, true);
    if (shift)
        SelectText(anchor, m_caret);
    else
        SelectText(m_caret, m_caret);
}

// Needs a font, which MoveKey checks. It aims at the middle of the neighbouring line: with a line
// at Y 40, PixHeight 16 and LineSpacing 2, up tests 30 and down tests 66.
int CEditWidget::LineAway(bool up)
{
    std::u16string measured;
    const misc::Rect<int> r = CaretCharRect(true, measured);
    const int x = r.X + r.Width / 2;
    if (up)
        return HitTest({x, r.Y - m_font->LineSpacing - m_font->PixHeight / 2});
    // The last line is handled apart because HitTest returns 0 when it hits nothing, which would
    // throw the caret to the start of the text.
    misc::Rect<int> last;
    CharRect(measured, int(measured.size()) - 1, last);
    if (last.Y == r.Y)
        return int(m_text.size());
    return HitTest({x, r.Y + m_font->PixHeight + m_font->LineSpacing + m_font->PixHeight / 2});
}

// Home and End on an empty text return false, not an empty optional: the key is recognised, so
// OnKeyDown stops there and reports it as unused.
std::optional<bool> CEditWidget::MoveKey(int key, bool shift)
{
    const int length = int(m_text.size());
    switch (key) {
    case core::KX_LEFT:
        MoveCaret(m_caret - 1, shift);
        return true;
    case core::KX_RIGHT:
        MoveCaret(m_caret + 1, shift);
        return true;
    case core::KX_UP:
    case core::KX_DOWN:
        if (m_font)
            MoveCaret(LineAway(key == core::KX_UP), shift);
        return true;
    case core::KX_HOME:
        if (m_text.empty())
            return false;
        MoveCaret(LineStart(m_text, m_caret), shift);
        return true;
    case core::KX_END:
        if (m_text.empty())
            return false;
        MoveCaret(LineEnd(m_text, m_caret), shift);
        return true;
    case core::KX_PGUP:
        MoveCaret(0, shift);
        return true;
    case core::KX_PGDOWN:
        MoveCaret(length, shift);
        return true;
    default:
        return std::nullopt;
    }
}

std::optional<bool> CEditWidget::EditKey(int key, bool control, int keyboardState)
{
    switch (key) {
    case core::KX_BACK:
        if (HasSelection()) {
            EraseSelection();
            SetTextKeepCaret(m_text);
        } else if (m_caret > 0) {
            // With Control, "foo bar" and the caret at 7, the deletion starts at the space at 3
            // and leaves "foo". The caret and selection are moved to that point first, because
            // SetTextKeepCaret keeps the caret's index.
            const int from = control ? WordStartBefore(m_text, m_caret) : m_caret - 1;
            std::u16string text = m_text;
            text.erase(size_t(from), size_t(m_caret - from));
            m_caret = from;
            m_selStart = m_selEnd = from;
            SetTextKeepCaret(text);
        }
        return true;
    case core::KX_DELETE:
        if (HasSelection()) {
            if (g_clipboardEnabled)
                misc::WriteWindowsClipboardAsText(SelectedText());
            EraseSelection();
            SetTextKeepCaret(m_text);
        } else if (m_caret < int(m_text.size())) {
            // The search starts one past the caret, so a word stop at the caret is deleted too: in
            // "foo bar", Control+Delete at 0 leaves " bar", and a second one leaves nothing. The
            // caret index needs no change, as only text after it goes.
            const int to = control ? WordEndAfter(m_text, m_caret) : m_caret + 1;
            std::u16string text = m_text;
            text.erase(size_t(m_caret), size_t(to - m_caret));
            SetTextKeepCaret(text);
        }
        return true;
    case core::KX_RETURN:
        // The break goes through OnChar, so it replaces a selection and obeys the length limit
        // like any typed character.
        if (m_multiline)
            OnChar(LineBreak, keyboardState, 0, false);
        else if (CBaseWidget* parent = GetParentWidget())
            parent->SetChildFocused(this);
        return true;
    default:
        return std::nullopt;
    }
}

bool CEditWidget::ControlKey(int key)
{
    switch (key) {
    case 'C':
        if (!g_clipboardEnabled)
            return false;
        // Without a selection the whole text is copied, and Control+X below likewise cuts the
        // whole text.
        misc::WriteWindowsClipboardAsText(HasSelection() ? SelectedText() : m_text);
        return true;
    case 'V':
        if (!g_clipboardEnabled)
            return false;
        Paste();
        return true;
    case 'X':
        if (!g_clipboardEnabled)
            return false;
        if (HasSelection()) {
            misc::WriteWindowsClipboardAsText(SelectedText());
            EraseSelection();
            SetTextKeepCaret(m_text);
        } else {
            misc::WriteWindowsClipboardAsText(m_text);
            m_caret = m_selStart = m_selEnd = 0;
            SetTextKeepCaret(std::u16string());
        }
        return true;
    case 'A':
        if (!m_text.empty()) {
            // The range is set directly and the caret put on its end, which keeps the caret on one
            // end as Anchor() needs.
            m_selStart = 0;
            m_selEnd = int(m_text.size());
            SetCaret(m_selEnd, true);
        }
        return true;
    case 'Z':
        // The state is copied out of the history, because SetTextKeepCaret pushes to that same
        // history while it works.
        if (m_history.CanUndo())
            SetTextKeepCaret(std::u16string(m_history.Undo()));
        return true;
    case 'Y':
        if (m_history.CanRedo())
            SetTextKeepCaret(std::u16string(m_history.Redo()));
        return true;
    default:
        return false;
    }
}

bool CEditWidget::OnKeyDown(int key, int keyboardState, uint32_t, bool)
{
    const bool shift = (keyboardState & ShiftPressed) != 0;
    const bool control = (keyboardState & ControlPressed) != 0;
    // Comes before any handler because SelectedText and EraseSelection index the text with these
    // values; substr and erase throw when the start is beyond the end of the text.
    ClampSelection();
    if (const std::optional<bool> used = MoveKey(key, shift))
        return *used;
    if (const std::optional<bool> used = EditKey(key, control, keyboardState))
        return *used;
    // Letter keys count only with Control held; a plain letter is reported as unused here and is
    // inserted by OnChar.
    return control && ControlKey(key);
}

bool CEditWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    // If the base class uses the press, neither focus, caret nor selection changes.
    if (CWidget::OnMouseDown(pos, button, keyboardState, broadcast))
        return true;
    if (!IsFocused())
        if (CBaseWidget* parent = GetParentWidget())
            parent->SetChildFocused(this);
    m_selecting = true;
    ClampSelection();
    if (!HasSelection())
        m_selStart = m_selEnd = m_caret;
    // Read before SetCaret, so that Shift extends from the old fixed end; a plain press collapses
    // the selection at the new caret.
    const int anchor = Anchor();
    SetCaret(HitTest(pos), true);
    if (keyboardState & ShiftPressed)
        SelectText(anchor, m_caret);
    else
        SelectText(m_caret, m_caret);
    return true;
}

bool CEditWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseMove(pos, keyboardState, broadcast))
        return true;
    // A broadcast move leaves the cursor shape alone but still extends a drag below.
    if (!broadcast)
        CCursor::Instance().SetCursorType(CCursor::CursorText);
    if (m_selecting) {
        // The anchor can be worked out afresh at each move because SelectText leaves the caret on
        // an end. Press at 5, drag to 8, then to 2: the range goes from 5 to 8 to 2 to 5, and the
        // anchor stays 5.
        const int anchor = Anchor();
        SetCaret(HitTest(pos), true);
        SelectText(anchor, m_caret);
    }
    return false;
}

bool CEditWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseUp(pos, button, keyboardState, broadcast))
        return true;
    m_selecting = false;
    return false;
}

void CEditWidget::SetFocused(bool focused)
{
    CWidget::SetFocused(focused);
    if (focused) {
        m_caretImage->RemFlags(FlagHidden);
    } else {
        // Losing focus ends a drag and drops the selection but keeps the caret index, so the field
        // resumes there. The parent is told last, when the state is already up to date.
        m_caretImage->AddFlags(FlagHidden);
        m_selecting = false;
        m_selStart = m_selEnd = m_caret;
    }
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction(focused ? "got_focus" : "lost_focus", this);
}

void CEditWidget::OnChildAction(const char* action, CWidget* sender)
{
    // A scrolled bar moves the text, so the caret image is placed again. Passing false matters:
    // scrolling into view here would pull the bar back to the caret and undo the user's scrolling.
    CWidget::OnChildAction(action, sender);
    if (sender && action && (sender == m_hScroll.get() || sender == m_vScroll.get()) &&
        std::string_view(action) == "value_changed")
        SetCaret(m_caret, false);
}

void CEditWidget::DoDraw(graphics::CRenderer* renderer) const
{
    if (!m_font)
        return;
    // Children are clipped to the whole widget; the text is then clipped to the area inside insets
    // and bars. This second clip uses the insets and not TextArea, whose origin moves with
    // scrolling.
    renderer->SetClipPoly(misc::Poly4FromRect({0, 0, m_size.X, m_size.Y}));
    CWidget::DoDraw(renderer);
    const float hW = m_hScroll ? m_hScroll->GetSize().Y : 0.0f, vW = m_vScroll ? m_vScroll->GetSize().X : 0.0f;
    renderer->SetClipPoly(misc::Poly4FromRect({m_textInsets.Left, m_textInsets.Top,
                                               m_size.X - m_textInsets.Left - m_textInsets.Right - vW,
                                               m_size.Y - m_textInsets.Top - m_textInsets.Bottom - hW}));
    misc::Rect<int> area = TextArea();
    // A selection is shown only with focus and when it lies within the text; otherwise -1 is
    // passed for both ends.
    const bool selection = IsFocused() && m_selStart < m_selEnd && size_t(m_selEnd) <= m_text.size();
    const graphics::Color none(0, 0, 0, 0);
    renderer->RenderText(*m_font, m_text, area, TextFlags(), 0, m_colors[ColorText], none, m_colors[ColorSelectedText],
                         m_colors[ColorSelection], selection ? m_selStart : -1, selection ? m_selEnd : -1);
}

void CEditWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    CWidget::Load(group, templates);
    // Text, limits, multiline and the choice of bars come from the widget's own group; font,
    // justification, colours, insets, images and the bars' details come from the template.
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "edit_template");
    if (group.IsValue("text"))
        m_text = misc::Utf8ToWide(group.GetValue("text"));
    group.ReadValue("max_chars", m_maxChars);
    if (group.IsValue("allowed_chars"))
        m_allowedChars = misc::Utf8ToWide(group.GetValue("allowed_chars"));
    if (group.ReadValue("multiline", m_multiline))
        m_verticalFlag = m_multiline ? 0x100 : 0x200;
    const bool horizontal = group.GetValue("horz_scroll") == "true";
    const bool vertical = group.GetValue("vert_scroll") == "true";
    const std::string& fontName = look.GetValue("font");
    if (!fontName.empty())
        m_font = core::CFontManager::Instance().GetItem(fontName.c_str());
    const std::string& justification = look.GetValue("justification");
    if (justification == "left")
        m_justification = 32;
    else if (justification == "right")
        m_justification = 128;
    else if (justification == "center")
        m_justification = 64;
    const char* const colorKeys[3] = {"color_text", "color_selected_text", "color_selection"};
    for (int i = 0; i < 3; ++i)
        if (look.IsValue(colorKeys[i]))
            m_colors[i] = core::GetSettingColor(look, colorKeys[i]);
    ReadInsets(FindPartGroup(look, "insets"), m_textInsets);

    Build(graphics::CImage(std::string_view(look.GetValue("back_image"))),
          graphics::CImage(std::string_view(look.GetValue("cursor_image"))));
    // Bars from an earlier Load are removed first, so loading again does not stack them and
    // FitSize and TextArea do not count them.
    for (auto* bar : {&m_hScroll, &m_vScroll})
        if (*bar) {
            RemoveWidget(bar->get());
            *bar = nullptr;
        }
    PurgeDeadWidgets();
    const FloatVector backSize = m_back->GetSize();
    FitSize(std::max(m_size.X, backSize.X), std::max(m_size.Y, backSize.Y));

    const auto makeBar = [&](const char* part, unsigned anchors) {
        boost::intrusive_ptr<CScrollWidget> bar(new CScrollWidget());
        bar->Load(FindPartGroup(look, part), templates);
        bar->SetValue(0);
        bar->SetButtonValue(20);
        bar->SetAnchors(anchors);
        return bar;
    };
    if (horizontal)
        m_hScroll = makeBar("horizontal_scroll", AnchorLeft | AnchorRight | AnchorBottom);
    if (vertical)
        m_vScroll = makeBar("vertical_scroll", AnchorRight | AnchorTop | AnchorBottom);
    // Measured after both bars exist, since each is shortened by the other to leave the corner
    // free. In a 200 by 100 field with bars 16 thick, the horizontal one is 184 wide at Y 84 and
    // the vertical one 84 high at X 184.
    const float hW = m_hScroll ? m_hScroll->GetSize().Y : 0.0f, vW = m_vScroll ? m_vScroll->GetSize().X : 0.0f;
    if (m_hScroll) {
        m_hScroll->SetOffset(0, m_size.Y - hW);
        m_hScroll->SetSize(m_size.X - vW, hW);
        AddWidget(m_hScroll);
    }
    if (m_vScroll) {
        m_vScroll->SetOffset(m_size.X - vW, 0);
        m_vScroll->SetSize(vW, m_size.Y - hW);
        AddWidget(m_vScroll);
    }
    ClampSelection();
    SetCaret(int(m_text.size()), true);
    // Build made a new caret image, so the hidden flag set on the old one has to be set again;
    // SetFocused removes it.
    m_caretImage->AddFlags(FlagHidden);
}

} // namespace kx::gui
