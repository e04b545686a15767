/*
 * Carries characters and positions between Lua and the string classes, and turns the string
 * library's exceptions into script errors. An argument is scored by a match function before an
 * extract function reads it; the push functions return results.
 */
#include "bindings/std/StdArgs.h"

#include "core/text/TextConversion.h"

#include <cstring>

namespace kx::bindings {

using kxbind::i::FailCall;
using kxbind::i::kNoMatch;

void FailStringOperation(const std::logic_error& e)
{
    if (dynamic_cast<const std::out_of_range*>(&e))
        FailCall(kInvalidPosition);
    if (dynamic_cast<const std::length_error*>(&e))
        FailCall(kTooLong);
    FailCall(e.what());
}

size_t FillCount(size_t count)
{
    if (count > kMaxFill)
        FailCall(kTooLong);
    return count;
}

uint32_t MatchCharParam(lua_State* L, int index)
{
    // A number is refused here, although lua_tostring would turn it into text.
    if (lua_type(L, index) != LUA_TSTRING)
        return kNoMatch;
    const char* text = lua_tostring(L, index);
    return text[0] != 0 && text[1] == 0 ? 1 : kNoMatch;
}

char16_t ExtractWideChar(lua_State* L, int index)
{
    const char* text = lua_tostring(L, index);
    if (!text)
        return 0;
    // A lone byte that is no character of the code page gives the replacement character.
    const std::u16string wide = kx::misc::ToWide(std::string_view(text, std::strlen(text) ? 1 : 0));
    return wide.empty() ? 0 : wide[0];
}

// The zero character becomes an empty string, not a string of one zero byte.
void PushNarrowChar(lua_State* L, char c) { lua_pushlstring(L, &c, c ? 1 : 0); }

void PushWideChar(lua_State* L, char16_t c)
{
    const std::string text = kx::misc::ToAnsi(std::u16string_view(&c, c ? 1 : 0));
    lua_pushlstring(L, text.data(), text.size());
}

void PushScriptPosition(lua_State* L, size_t value)
{
    // A 64-bit npos is above the limit, so scripts see 4294967295.
    lua_pushnumber(L, value > kScriptNpos ? kScriptNpos : static_cast<lua_Number>(value));
}

size_t ExtractPosition(lua_State* L, int index)
{
    const unsigned position = kxbind::i::Arg<unsigned>::Extract(L, index);
    // The way back: 4294967295 widens to the library's 64-bit npos.
    return position == kScriptNpos ? std::string::npos : position;
}

} // namespace kx::bindings
