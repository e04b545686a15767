#pragma once
// Parameter and result kinds of the text value classes (standard strings and fixed-capacity strings):
// C texts, single characters and 32-bit positions, each with its score, conversion and signature name.
// Narrow text crosses as its bytes; wide text is UTF-16, converted from and to the narrow code page.

#include "script/Bind.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kxbind::i {

// A C-text argument. nil reads as the empty text, so no operation ever sees a null pointer.
template <class C>
struct Text {
    const C* data; // zero-terminated
    size_t length; // units, zeros inside the text included

    // The text as a C string sees it: up to its first zero.
    std::basic_string_view<C> CStr() const { return {data, std::char_traits<C>::length(data)}; }
    // The first count units, zeros included; a count beyond the text is refused.
    std::basic_string_view<C> Prefix(size_t count) const;
};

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

// Narrow text for Lua built from wide text.
struct AnsiText {
    std::string text;
};

inline constexpr uint32_t kScriptNpos = 0xFFFFFFFFu;
// Fills (count copies of a character, reserve, resize) beyond this many characters are refused as
// too long instead of trying to allocate gigabytes.
inline constexpr size_t kMaxFill = size_t(1) << 28;

// Reports through the calling host and abandons the call; the receiver stays as it was.
[[noreturn]] void FailCall(const char* text);
// The standard library's position and length failures under the texts scripts know.
[[noreturn]] void FailStringOperation(const std::logic_error& e);
inline constexpr char kInvalidPosition[] = "invalid string position";
inline constexpr char kTooLong[] = "string too long";
inline constexpr char kCountBeyondText[] = "string: the count runs past the end of the text";

// A fill count, refused when it is too long to be sensible.
size_t FillCount(size_t count);

Text<char> ExtractNarrowTextArg(lua_State* L, int index);
Text<char16_t> ExtractWideTextArg(lua_State* L, int index);
uint32_t MatchCharParam(lua_State* L, int index);
char16_t ExtractWideChar(lua_State* L, int index);
void PushNarrowChar(lua_State* L, char c);
void PushWideChar(lua_State* L, char16_t c);
void PushScriptPosition(lua_State* L, size_t value);
size_t ExtractPosition(lua_State* L, int index);

template <class C>
std::basic_string_view<C> Text<C>::Prefix(size_t count) const
{
    if (count > length)
        FailCall(kCountBeyondText);
    return {data, count};
}

template <>
struct Arg<Text<char>> {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchNarrowTextParam(L, i); }
    static Text<char> Extract(lua_State* L, int i) { return ExtractNarrowTextArg(L, i); }
    static SmallString Name(CHost&) { return SmallString("const char*"); }
};

template <>
struct Arg<Text<char16_t>> {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchWideTextParam(L, i); }
    static Text<char16_t> Extract(lua_State* L, int i) { return ExtractWideTextArg(L, i); }
    static SmallString Name(CHost&) { return SmallString("const wchar_t*"); }
};

template <>
struct Arg<Pos> {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchNumberParam(L, i); }
    static Pos Extract(lua_State* L, int i) { return {ExtractPosition(L, i)}; }
    static SmallString Name(CHost&) { return SmallString("unsigned"); }
};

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

// Full specialisations: a partial one would compete with the class-by-value case.
template <>
struct Arg<Ch<char, false>> : CharArg<char, false> {
};
template <>
struct Arg<Ch<char, true>> : CharArg<char, true> {
};
template <>
struct Arg<Ch<char16_t, false>> : CharArg<char16_t, false> {
};
template <>
struct Arg<Ch<char16_t, true>> : CharArg<char16_t, true> {
};

template <>
struct Ret<Pos> {
    static int Push(lua_State* L, CHost&, Pos p)
    {
        PushScriptPosition(L, p.value);
        return 1;
    }
};

template <class C, bool Ref>
struct Ret<Ch<C, Ref>> {
    static int Push(lua_State* L, CHost&, Ch<C, Ref> c)
    {
        if constexpr (sizeof(C) == 1)
            PushNarrowChar(L, c.value);
        else
            PushWideChar(L, c.value);
        return 1;
    }
};

template <>
struct Ret<AnsiText> {
    static int Push(lua_State* L, CHost&, const AnsiText& t)
    {
        lua_pushlstring(L, t.text.data(), t.text.size());
        return 1;
    }
};

} // namespace kxbind::i
