#include "script/TextArgs.h"

#include "core/text/TextConversion.h"

namespace kxbind::i {

namespace {
void DeleteWide(void* p) { delete static_cast<std::u16string*>(p); }
} // namespace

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
