#include "bindings/std/StdArgs.h"

#include "core/misc/TextConversion.h"

#include <cstring>

namespace kxbind::i {

namespace {
void DeleteWide(void* p) { delete static_cast<std::u16string*>(p); }
} // namespace

void FailCall(const char* text)
{
    CHost* host = CHost::GetCurrentHost();
    if (!host)
        throw LuaError(text); // raised by the guard of the running call
    host->Error("%s", text);
    // A host that shows its reports returns here: the call yields nothing.
    throw CallAborted{};
}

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
    // it when the call returns.
    auto* wide = new std::u16string(kx::misc::ToWide(std::string_view(text, length)));
    CHost::ForState(L).AddTemporaryRaw(wide, &DeleteWide);
    return {wide->c_str(), wide->size()};
}

uint32_t MatchCharParam(lua_State* L, int index)
{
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

void PushNarrowChar(lua_State* L, char c) { lua_pushlstring(L, &c, c ? 1 : 0); }

void PushWideChar(lua_State* L, char16_t c)
{
    const std::string text = kx::misc::ToAnsi(std::u16string_view(&c, c ? 1 : 0));
    lua_pushlstring(L, text.data(), text.size());
}

void PushScriptPosition(lua_State* L, size_t value)
{
    lua_pushnumber(L, value > kScriptNpos ? kScriptNpos : static_cast<lua_Number>(value));
}

size_t ExtractPosition(lua_State* L, int index)
{
    const auto low = static_cast<uint32_t>(static_cast<uint64_t>(ExtractInteger(L, index)));
    return low == kScriptNpos ? std::string::npos : low;
}

} // namespace kxbind::i
