#pragma once
// Parameter kinds that carry a policy, so that a bound function cannot forget it:
// - Text<C>: a text argument for which nil reads as the empty text; the function never sees null.
// - ScriptPath<Raw>: a file path named by a script, confined to the game's, the user's and the host's
//   folders (ScriptPaths.h); it arrives resolved, or empty when refused.
// - StringParam<C, Declared>: a string parameter as the engine declares it (std::wstring const&, std::string,
//   kx::String<char,88> const&, ...). It takes a Lua string (nil reads as empty) and the bound string objects
//   std.string, std.wstring and kx.StringA24 .. kx.StringW124, converted between narrow and wide as needed;
//   its signature shows the declared type.
// Text and ScriptPath keep the score and the signature name of the plain parameter they stand for.

#include "script/bind/Bind.h"
#include "script/bind/ScriptPaths.h"

#include <string>
#include <string_view>

namespace kxbind::i {

inline constexpr char kCountBeyondText[] = "string: the count runs past the end of the text";

template <class C>
struct Text {
    const C* data; // zero-terminated, never null
    size_t length; // units, zeros inside the text included

    operator const C*() const { return data; }
    // The text as a C string sees it: up to its first zero.
    std::basic_string_view<C> CStr() const { return {data, std::char_traits<C>::length(data)}; }
    // The first count units, zeros included; a count beyond the text is refused.
    std::basic_string_view<C> Prefix(size_t count) const
    {
        if (count > length)
            FailCall(kCountBeyondText);
        return {data, count};
    }
};

Text<char> ExtractNarrowTextArg(lua_State* L, int index);
Text<char16_t> ExtractWideTextArg(lua_State* L, int index);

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

template <class C, const char* Declared>
struct StringParam : Text<C> {
};

inline constexpr char kWStringRef[] = "std::wstring const&";
inline constexpr char kStringRef[] = "std::string const&";
inline constexpr char kStringValue[] = "std::string";
inline constexpr char kNameRef[] = "kx::String<char,88> const&";
inline constexpr char kNameValue[] = "kx::String<char, 88>";

using WStringRef = StringParam<char16_t, kWStringRef>;
using StringRef = StringParam<char, kStringRef>;
using StringValue = StringParam<char, kStringValue>;
using NameRef = StringParam<char, kNameRef>;
using NameValue = StringParam<char, kNameValue>;

// Lua strings and nil score as for C texts; a bound string object 1 when its characters are of the parameter's
// width, 2 when they need converting.
uint32_t MatchStringParam(lua_State* L, int index, bool wide);
Text<char> ExtractNarrowStringArg(lua_State* L, int index);
Text<char16_t> ExtractWideStringArg(lua_State* L, int index);

template <class C, const char* Declared>
struct StringParamArg {
    static constexpr bool kWide = sizeof(C) == 2;
    static uint32_t Match(lua_State* L, int i, bool) { return MatchStringParam(L, i, kWide); }
    static StringParam<C, Declared> Extract(lua_State* L, int i)
    {
        if constexpr (kWide)
            return {ExtractWideStringArg(L, i)};
        else
            return {ExtractNarrowStringArg(L, i)};
    }
    static SmallString Name(CHost&) { return SmallString(Declared); }
};

// Full specialisations: a partial one would compete with the class-by-value case.
template <>
struct Arg<WStringRef> : StringParamArg<char16_t, kWStringRef> {
};
template <>
struct Arg<StringRef> : StringParamArg<char, kStringRef> {
};
template <>
struct Arg<StringValue> : StringParamArg<char, kStringValue> {
};
template <>
struct Arg<NameRef> : StringParamArg<char, kNameRef> {
};
template <>
struct Arg<NameValue> : StringParamArg<char, kNameValue> {
};

// A text the engine keeps as a name (a profile's, a step): the whole of a Lua string, its zero bytes as U+0000, where a
// std::wstring const& parameter ends at the first; a Lua string that is not UTF-8 is refused with the script line, as
// it could not come back as given. Bound string objects and nil are taken as StringParam takes them.
struct WholeName {
    std::u16string_view text;
    std::u16string Str() const { return std::u16string(text); }
};
inline constexpr char kNameNotUtf8[] =
    "string: the name is not UTF-8: it is refused, as a name keeps its bytes and these would not read back as given";
Text<char16_t> ExtractWholeNameArg(lua_State* L, int index);

template <>
struct Arg<WholeName> {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchStringParam(L, i, true); }
    static WholeName Extract(lua_State* L, int i)
    {
        const Text<char16_t> text = ExtractWholeNameArg(L, i);
        return {{text.data, text.length}};
    }
    static SmallString Name(CHost&) { return SmallString(kWStringRef); }
};

// A text result given to the script whole, zero bytes and all (a wide one as UTF-8), where a C text would end at the
// first: what a setter kept whole reads back as it was given.
struct WholeText {
    std::string bytes;
};
inline WholeText WholeTextOf(std::string_view text) { return {std::string(text)}; }
WholeText WholeTextOf(std::u16string_view text);

template <>
struct Ret<WholeText> {
    static int Push(lua_State* L, CHost&, const WholeText& text)
    {
        lua_pushlstring(L, text.bytes.data(), text.bytes.size());
        return 1;
    }
};

// Raw is the parameter the script sees: const char*, const char16_t* or const std::u16string&.
template <class Raw>
struct ScriptPath {
    std::u16string real; // the resolved path; empty when nil, empty or outside the allowed folders
    std::string given;   // the text as the script gave it, for the virtual file system

    explicit operator bool() const { return !real.empty(); }
};

ScriptPath<const char*> ConfineNarrowPath(const char* path);
ScriptPath<const char16_t*> ConfineWidePath(const char16_t* path);
ScriptPath<const std::u16string&> ConfineWideString(const std::u16string& path);

template <class Raw, auto Confine>
struct ScriptPathArg {
    static uint32_t Match(lua_State* L, int i, bool allow) { return Arg<Raw>::Match(L, i, allow); }
    static ScriptPath<Raw> Extract(lua_State* L, int i) { return Confine(Arg<Raw>::Extract(L, i)); }
    static SmallString Name(CHost& host) { return Arg<Raw>::Name(host); }
};

// Full specialisations: a partial one would compete with the class-by-value case.
template <>
struct Arg<ScriptPath<const char*>> : ScriptPathArg<const char*, &ConfineNarrowPath> {
};
template <>
struct Arg<ScriptPath<const char16_t*>> : ScriptPathArg<const char16_t*, &ConfineWidePath> {
};
template <>
struct Arg<ScriptPath<const std::u16string&>> : ScriptPathArg<const std::u16string&, &ConfineWideString> {
};

} // namespace kxbind::i
