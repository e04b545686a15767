#include "script/ReportText.h"

#include "core/text/ClosestName.h"
#include "script/GenericClass.h"
#include "script/Host.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

namespace kxbind::i {

namespace {

// Every name an object of cls answers to, its own first; a class reached twice is walked once.
void CollectNames(CHost& host, GenericClass& cls, std::vector<std::string_view>& names, std::set<GenericClass*>& seen)
{
    if (!seen.insert(&cls).second)
        return;
    for (const auto& [name, method] : cls.Methods())
        names.emplace_back(name);
    for (const auto& [name, member] : cls.Members())
        names.emplace_back(name);
    for (const auto& [name, constant] : cls.Constants())
        names.emplace_back(name);
    for (const auto& [type, adapter] : cls.Adapters())
        if (GenericClass* base = adapter->GetTargetGenericClass(host))
            CollectNames(host, *base, names, seen);
}

} // namespace

std::string_view ScriptSourceName(const lua_Debug& ar)
{
    // Script files are loaded under their path as the chunk's name: the path is said as it is, not as luaL_where
    // quotes a chunk made from a string. Code run from a string keeps Lua's own short form.
    const std::string_view source(ar.source ? ar.source : "");
    if (!source.empty() && (source[0] == '@' || source[0] == '='))
        return source.substr(1);
    if (source.size() < 256 && source.find('\n') == std::string_view::npos && source.ends_with(".lua"))
        return source;
    return ar.short_src;
}

std::string ScriptLocation(lua_State* L)
{
    lua_Debug ar;
    if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0 || !ar.source)
        return {};
    return std::string(ScriptSourceName(ar)) + ":" + std::to_string(ar.currentline);
}

std::string CallingLocation()
{
    lua_State* L = CHost::GetCallingState();
    return L ? ScriptLocation(L) : std::string();
}

void ReportUnknownSymbol(lua_State* L, CHost& host, GenericClass& cls, const char* key)
{
    struct Unknown {
        lua_State* L;
        CHost& host;
        GenericClass& cls;
        std::string_view key;
    } unknown{L, host, cls, key ? key : ""};
    const std::string where = CalledFromLine(L);
    // Without a script line to name (a look-up made by the engine) the name is the place.
    std::string reportKey = "MetaOperatorIndex: error - unknown symbols of " + std::string(cls.GetFullName().View()) +
                            ".\n" + (where.empty() ? "Name: " + std::string(unknown.key) : where);
    host.ErrorOncePerKey(
        reportKey,
        [](void* context) {
            const Unknown& u = *static_cast<const Unknown*>(context);
            std::string text = "MetaOperatorIndex: error - unknown symbol " + std::string(u.key) + ".\n";
            text += std::string("Class: ") + u.cls.GetFullName().c_str();
            std::vector<std::string_view> names;
            std::set<GenericClass*> seen;
            CollectNames(u.host, u.cls, names, seen);
            if (const std::string_view closest = kx::misc::ClosestName(u.key, names); !closest.empty())
                text += "; closest bound name: " + std::string(closest);
            text += ".\n";
            return text + CalledFromLine(u.L);
        },
        &unknown);
}

std::string CalledFromLine(lua_State* L)
{
    const std::string where = ScriptLocation(L);
    return where.empty() ? std::string() : "Called from " + where + ".\n";
}

void AddPlace(lua_State* L, char* text, size_t size)
{
    if (!L || size == 0 || std::strstr(text, "Called from "))
        return;
    const std::string line = CalledFromLine(L);
    const size_t length = std::strlen(text);
    if (line.empty() || length + 1 >= size)
        return;
    const bool ended = length > 0 && text[length - 1] == '\n';
    std::snprintf(text + length, size - length, "%s%s", ended ? "" : "\n", line.c_str());
}

} // namespace kxbind::i
