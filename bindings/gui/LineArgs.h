#pragma once
// The line operations that the list and the combo box share, as their bindings pass them: Lua numbers as line
// indices (negative ones lie past every line) and wide texts.

#include "bindings/gui/FormTexts.h"
#include "script/TextArgs.h"

namespace kx::bindings::lines {

inline unsigned Index(int index) { return index < 0 ? 0xFFFFFFFFu : unsigned(index); }

template <class W>
void AddLine(W& w, kxbind::i::Text<char16_t> text)
{
    w.AddLine(text.data);
}
template <class W>
const char16_t* GetLine(const W& w, int index)
{
    return WideResult(w.GetLine(Index(index)));
}
template <class W>
void SetLine(W& w, int index, kxbind::i::Text<char16_t> text)
{
    w.SetLine(Index(index), text.data);
}
// -1 when no line has the text.
template <class W>
int FindLine(const W& w, kxbind::i::Text<char16_t> text)
{
    return int(w.FindLine(text.data));
}
template <class W>
void RemoveLine(W& w, int index)
{
    w.RemoveLine(Index(index));
}
template <class W>
int EnumLines(const W& w)
{
    return int(w.EnumLines());
}

} // namespace kx::bindings::lines
