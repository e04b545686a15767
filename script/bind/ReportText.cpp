#include "script/bind/ReportText.h"

#include "core/diag/Logger.h"
#include "core/text/ClosestName.h"
#include "core/text/TextConversion.h"
#include "script/bind/GenericClass.h"
#include "script/bind/Host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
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

namespace {

// "file:line" of the function running at that level of L's stack; empty past its end, or for a C function.
std::string FrameLocation(lua_State* L, int level, bool& past)
{
    lua_Debug ar;
    past = !lua_getstack(L, level, &ar);
    if (past || !lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0 || !ar.source)
        return {};
    return std::string(ScriptSourceName(ar)) + ":" + std::to_string(ar.currentline);
}

} // namespace

std::string ScriptLocation(lua_State* L)
{
    bool past = false;
    return FrameLocation(L, 1, past);
}

std::string NearestScriptLocation(lua_State* L)
{
    bool past = false;
    std::string place;
    for (int level = 1; L && place.empty() && !past; ++level)
        place = FrameLocation(L, level, past);
    return place;
}

void ReportCutText(lua_State* L, TextCut cut, size_t characters)
{
    static std::set<std::pair<TextCut, std::string>> said;
    constexpr size_t kMaxRemembered = 256;
    // A text converted for tostring is converted under Lua's own tostring: the script line is further out.
    const std::string place = NearestScriptLocation(L);
    if (said.size() >= kMaxRemembered || !said.insert({cut, place}).second)
        return;
    // Which way the text went, the limit that cut it, and what it did.
    static constexpr struct {
        const char* way;
        size_t limit;
        const char* what;
    } kCuts[] = {
        {"given to the engine was cut to its first", kx::misc::kMaxTempLength,
         "UTF-16 units (the most a const wchar_t* parameter holds)"},
        {"given back to the script was cut to its first", kx::misc::kMaxTempLength,
         "bytes (the most of UTF-8 a const wchar_t* result holds)"},
        {"passed between the script and the engine was given as empty, as a text over", kx::misc::kMaxConvertedLength,
         "UTF-16 units is"},
    };
    const auto& kind = kCuts[size_t(cut)];
    KX_LOG("lua", kx::diag::LogWarning, "a text of %zu characters %s %zu %s at %s", characters, kind.way, kind.limit,
           kind.what, place.empty() ? "a call the engine made" : place.c_str());
}

size_t CountCharacters(std::string_view utf8)
{
    return size_t(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

size_t CountCharacters(std::u16string_view utf16)
{
    return size_t(std::count_if(utf16.begin(), utf16.end(), [](char16_t u) { return u < 0xDC00 || u > 0xDFFF; }));
}

std::string CallingLocation()
{
    lua_State* L = CHost::GetCallingState();
    return L ? ScriptLocation(L) : std::string();
}

void NoteMissingId(const char* channel, std::string lookup, std::string_view id, const std::vector<std::string>& ids,
                   const char* closestWord)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    constexpr size_t kMaxRemembered = 256;
    const std::vector<std::string_view> names(ids.begin(), ids.end());
    const std::string_view closest = kx::misc::ClosestName(id, names);
    if (!closest.empty())
        lookup += " (" + std::string(closestWord) + ": \"" + std::string(closest) + "\")";
    if (const std::string where = CallingLocation(); !where.empty())
        lookup += " at " + where;
    CHost::NoteEmptyLookup(lookup);
    const std::lock_guard<std::mutex> lock(mutex);
    if (said.count(lookup) != 0)
        return;
    if (said.size() < kMaxRemembered) {
        said.insert(lookup);
        KX_LOG(channel, kx::diag::LogInfo, "%s", lookup.c_str());
    } else if (said.insert(std::string()).second) {
        // The empty text, which no look-up is, marks the limit said.
        KX_LOG(channel, kx::diag::LogInfo,
               "%zu different look-ups of missing ids said: further ones are not logged in this run", kMaxRemembered);
    }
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
