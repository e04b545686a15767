#pragma once
// Parameter and result kinds of the text value classes (standard strings and fixed-capacity strings):
// C texts, single characters and 32-bit positions, each with its score, conversion and signature name.
// Narrow text crosses as its bytes; wide text is UTF-16, converted from and to the narrow code page.

#include "script/bind/Bind.h"
#include "script/bind/ReportText.h"
#include "script/bind/TextArgs.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::MatchNumberParam;
using kxbind::i::SmallString;

// A position or count: 32 bits on the script side, where 4294967295 means "to the end" (npos).
struct Pos {
    size_t value;
    operator size_t() const { return value; }
};

// One character; Ref only changes the signature name ("const char&").
template <class C, bool Ref = false>
struct Ch {
    C value;
    operator C() const { return value; }
};

// Narrow text for Lua built from wide text; the wide text's characters when the conversion gave it as empty (over
// the longest converted text), said when it is pushed.
struct AnsiText {
    std::string text;
    size_t emptied = 0;
};

inline constexpr uint32_t kScriptNpos = 0xFFFFFFFFu;
// Fills (count copies of a character, reserve, resize) beyond this many characters are refused as
// too long instead of trying to allocate gigabytes.
inline constexpr size_t kMaxFill = size_t(1) << 28;

// The standard library's position and length failures under the texts scripts know.
[[noreturn]] void FailStringOperation(const std::logic_error& e);
inline constexpr char kInvalidPosition[] = "invalid string position";
inline constexpr char kTooLong[] = "string too long";

// A fill count, refused when it is too long to be sensible.
size_t FillCount(size_t count);

uint32_t MatchCharParam(lua_State* L, int index);
char16_t ExtractWideChar(lua_State* L, int index);
void PushNarrowChar(lua_State* L, char c);
void PushWideChar(lua_State* L, char16_t c);
void PushScriptPosition(lua_State* L, size_t value);
size_t ExtractPosition(lua_State* L, int index);

template <class C, bool Ref>
struct CharArg {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchCharParam(L, i); }
    static Ch<C, Ref> Extract(lua_State* L, int i)
    {
        if constexpr (sizeof(C) == 1)
            return {lua_tostring(L, i) ? static_cast<C>(*lua_tostring(L, i)) : C(0)};
        else
            return {ExtractWideChar(L, i)};
    }
    static SmallString Name(CHost&)
    {
        if constexpr (sizeof(C) == 1)
            return SmallString(Ref ? "const char&" : "char");
        else
            return SmallString(Ref ? "const wchar_t&" : "wchar_t");
    }
};

} // namespace kx::bindings

// The parameter and result kinds above as the binding core reads them.
template <>
struct kxbind::i::Arg<kx::bindings::Pos> {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchNumberParam(L, i); }
    static kx::bindings::Pos Extract(lua_State* L, int i) { return {kx::bindings::ExtractPosition(L, i)}; }
    static SmallString Name(CHost&) { return SmallString("unsigned"); }
};

// Full specialisations: a partial one would compete with the class-by-value case.
template <>
struct kxbind::i::Arg<kx::bindings::Ch<char, false>> : kx::bindings::CharArg<char, false> {
};
template <>
struct kxbind::i::Arg<kx::bindings::Ch<char, true>> : kx::bindings::CharArg<char, true> {
};
template <>
struct kxbind::i::Arg<kx::bindings::Ch<char16_t, false>> : kx::bindings::CharArg<char16_t, false> {
};
template <>
struct kxbind::i::Arg<kx::bindings::Ch<char16_t, true>> : kx::bindings::CharArg<char16_t, true> {
};

template <>
struct kxbind::i::Ret<kx::bindings::Pos> {
    static int Push(lua_State* L, CHost&, kx::bindings::Pos p)
    {
        kx::bindings::PushScriptPosition(L, p.value);
        return 1;
    }
};

template <class C, bool Ref>
struct kxbind::i::Ret<kx::bindings::Ch<C, Ref>> {
    static int Push(lua_State* L, CHost&, kx::bindings::Ch<C, Ref> c)
    {
        if constexpr (sizeof(C) == 1)
            kx::bindings::PushNarrowChar(L, c.value);
        else
            kx::bindings::PushWideChar(L, c.value);
        return 1;
    }
};

template <>
struct kxbind::i::Ret<kx::bindings::AnsiText> {
    static int Push(lua_State* L, CHost&, const kx::bindings::AnsiText& t)
    {
        if (t.emptied)
            ReportCutText(L, TextCut::Emptied, t.emptied);
        lua_pushlstring(L, t.text.data(), t.text.size());
        return 1;
    }
};
