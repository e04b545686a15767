#pragma once
// The line operations that the list and the combo box share, as their bindings pass them: Lua numbers as line
// indices (negative ones lie past every line) and wide texts as the engine declares them.

#include "bindings/gui/FormTexts.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings::lines {

inline unsigned Index(int index) { return index < 0 ? 0xFFFFFFFFu : unsigned(index); }

template <class W>
void AddLine(W& w, kxbind::i::WStringRef text)
{
    w.AddLine(text.data);
}
template <class W>
const char16_t* GetLine(const W& w, int index)
{
    return WideResult(w.GetLine(Index(index)));
}
template <class W>
void SetLine(W& w, unsigned index, kxbind::i::WStringRef text)
{
    w.SetLine(index, text.data);
}
// 4294967295 when no line has the text.
template <class W>
unsigned FindLine(const W& w, kxbind::i::WStringRef text)
{
    return w.FindLine(text.data);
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
