#pragma once
// The edit field's text model apart from its drawing: the undo history of whole texts, and the character classes,
// word and line bounds that typing, deleting and caret moves follow.

#include <cstddef>
#include <string>
#include <vector>

namespace kx::gui {

// Whole-text states: the first Count() are done, the rest undone. At most 41 states are kept.
class CEditHistory {
public:
    static constexpr size_t Depth = 40;

    void Push(const std::u16string& text);
    bool CanUndo() const { return !m_states.empty() && m_count > 1; }
    bool CanRedo() const { return m_count < m_states.size(); }
    // Only when CanUndo / CanRedo.
    const std::u16string& Undo();
    const std::u16string& Redo();
    size_t Size() const { return m_states.size(); }
    size_t Count() const { return m_count; }

private:
    std::vector<std::u16string> m_states;
    size_t m_count = 0;
};

namespace edit_text {

constexpr char16_t LineBreak = 10;

// A letter or digit in the user's locale, a space or a line break: what typing may insert.
bool IsTypable(char16_t c);
// Where a word ends for the word-wise delete keys: a space or a punctuation mark.
bool IsWordStop(char16_t c);
// Where Control+Backspace deletes from, the caret being after at least one character: the word stop before the
// caret (itself deleted), or the text's start.
int WordStartBefore(const std::u16string& text, int caret);
// Where Control+Delete deletes to, the caret being before at least one character: the next word stop after the
// character at the caret, or the text's end.
int WordEndAfter(const std::u16string& text, int caret);
// The start and end of the line that holds at.
int LineStart(const std::u16string& text, int at);
int LineEnd(const std::u16string& text, int at);

} // namespace edit_text

} // namespace kx::gui
