#include "script/bind/TextArgs.h"

#include "core/text/String.h"
#include "core/text/TextConversion.h"
#include "script/bind/ReportText.h"

#include <array>
#include <memory>
#include <utility>

namespace kxbind::i {

namespace {

void DeleteWide(void* p) { delete static_cast<std::u16string*>(p); }
void DeleteNarrow(void* p) { delete static_cast<std::string*>(p); }

// A text over the longest a conversion gives comes out empty: said, with the script line.
template <class From, class To>
void SayIfEmptied(lua_State* L, std::basic_string_view<From> from, const To& to)
{
    if (to.empty() && !from.empty() && from[0] != 0)
        ReportCutText(L, TextCut::Emptied, CountCharacters(from));
}

// The characters of a bound string object: narrow or wide, zero-terminated.
struct StringView {
    const char* narrow;
    const char16_t* wide;
    size_t length;
};

template <class S>
constexpr bool kWideString = sizeof(*std::declval<const S&>().c_str()) == 2;

template <class S>
StringView ViewString(const void* object)
{
    const S& s = *static_cast<const S*>(object);
    if constexpr (!kWideString<S>)
        return {s.c_str(), nullptr, s.length()};
    else
        return {nullptr, s.c_str(), s.length()};
}

struct BoundString {
    TypeKey key;
    StringView (*view)(const void*);
    bool wide;
};

template <class S>
BoundString Bound()
{
    return {ClassKey<S>(), &ViewString<S>, kWideString<S>};
}

// The string classes a string parameter takes besides Lua strings.
const std::array<BoundString, 11>& BoundStrings()
{
    static const std::array<BoundString, 11> classes = {
        Bound<std::string>(),
        Bound<std::u16string>(),
        Bound<kx::String<char, 88>>(),
        Bound<kx::String<char, 24>>(),
        Bound<kx::String<char, 32>>(),
        Bound<kx::String<char, 40>>(),
        Bound<kx::String<char, 56>>(),
        Bound<kx::String<char, 120>>(),
        Bound<kx::String<char16_t, 28>>(),
        Bound<kx::String<char16_t, 60>>(),
        Bound<kx::String<char16_t, 124>>(),
    };
    return classes;
}

// The bound string object at index, or null for anything else.
const BoundString* FindBoundString(lua_State* L, int index, ObjectHeader*& header)
{
    header = ToObjectHeader(L, index);
    if (!header || !header->object)
        return nullptr;
    const TypeKey key = header->cls->GetTypeKey();
    for (const BoundString& s : BoundStrings())
        if (s.key == key)
            return &s;
    return nullptr;
}

// The characters of the bound string at index; the call is dropped (after the report) when it is gone.
StringView ViewArgument(lua_State* L, int index)
{
    ObjectHeader* header = nullptr;
    const BoundString* bound = FindBoundString(L, index, header);
    if (!bound)
        FailCall("string: the argument is no string");
    if (!header->cls->CheckAlive(CHost::ForState(L), *header))
        throw CallAborted{};
    return bound->view(header->object);
}

} // namespace

uint32_t MatchStringParam(lua_State* L, int index, bool wide)
{
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING || type == LUA_TNIL)
        return wide ? 2 : 1;
    ObjectHeader* header = nullptr;
    const BoundString* bound = FindBoundString(L, index, header);
    if (!bound)
        return kNoMatch;
    // The object is not read here: it may be gone, which the extraction reports.
    return bound->wide == wide ? 1 : 2;
}

namespace {

// The text of a Lua string, nil, or a bound string object, in the characters C; a conversion lives as long as
// the call.
template <class C>
Text<C> ExtractStringArg(lua_State* L, int index)
{
    constexpr bool wide = sizeof(C) == 2;
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING || type == LUA_TNIL) {
        if constexpr (wide)
            return ExtractWideTextArg(L, index);
        else
            return ExtractNarrowTextArg(L, index);
    }
    const StringView view = ViewArgument(L, index);
    const C* same = nullptr;
    if constexpr (wide)
        same = view.wide;
    else
        same = view.narrow;
    if (same)
        return {same, view.length};
    std::basic_string<C>* converted = nullptr;
    if constexpr (wide) {
        const std::string_view from(view.narrow, view.length);
        converted = new std::u16string(kx::misc::ToWide(from));
        SayIfEmptied(L, from, *converted);
    } else {
        const std::u16string_view from(view.wide, view.length);
        converted = new std::string(kx::misc::ToAnsi(from));
        SayIfEmptied(L, from, *converted);
    }
    CHost::ForState(L).AddTemporaryRaw(converted, wide ? &DeleteWide : &DeleteNarrow);
    return {converted->c_str(), converted->size()};
}

} // namespace

Text<char> ExtractNarrowStringArg(lua_State* L, int index) { return ExtractStringArg<char>(L, index); }
Text<char16_t> ExtractWideStringArg(lua_State* L, int index) { return ExtractStringArg<char16_t>(L, index); }

Text<char> ExtractNarrowTextArg(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
    return text ? Text<char>{text, length} : Text<char>{"", 0};
}

Text<char16_t> ExtractWideTextArg(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return {u"", 0};
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // The whole text, not a rotating buffer: several texts of one call may be long. The host frees
    // it when the call returns. A zero byte stays in it: "a\0b" is not "a".
    const std::string_view bytes(text, length);
    auto* wide = new std::u16string(bytes.find('\0') == std::string_view::npos ? kx::misc::ToWide(bytes)
                                                                               : kx::misc::ToWideWhole(bytes));
    SayIfEmptied(L, std::string_view(text, length), *wide);
    CHost::ForState(L).AddTemporaryRaw(wide, &DeleteWide);
    return {wide->c_str(), wide->size()};
}

WholeText WholeTextOf(std::u16string_view text) { return {kx::misc::WideToUtf8Whole(text)}; }

Text<char16_t> ExtractWholeNameArg(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return ExtractWideStringArg(L, index);
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    auto wide = std::make_unique<std::u16string>();
    if (!kx::misc::Utf8ToWideWhole(std::string_view(text, length), *wide))
        FailCall(kNameNotUtf8);
    const Text<char16_t> whole{wide->c_str(), wide->size()};
    CHost::ForState(L).AddTemporaryRaw(wide.release(), &DeleteWide);
    return whole;
}

ScriptPath<const char*> ConfineNarrowPath(const char* path)
{
    if (!path)
        return {};
    return {kxbind::ScriptPathW(kx::misc::ToWide(path)), path};
}

ScriptPath<const char16_t*> ConfineWidePath(const char16_t* path)
{
    if (!path)
        return {};
    return {kxbind::ScriptPathW(path), kx::misc::ToAnsi(path)};
}

ScriptPath<const std::u16string&> ConfineWideString(const std::u16string& path)
{
    return {kxbind::ScriptPathW(path), kx::misc::ToAnsi(path)};
}

} // namespace kxbind::i
