#pragma once
// The edit field's text rules apart from its drawing: the character classes, word and line bounds that typing,
// deleting and caret moves follow (its undo history is CEditHistory, gui/widgets/EditHistory.h).

#include <string>

namespace kx::gui {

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
