// The layout of qe as the game publishes it in its main state, against the committed listing in
// data/qe_layout.txt: every class with its declared bases, constructors, methods (with their const flags) and
// data members and own constants, every free function with its forms, and the nested and singleton tables.
#include "bindings/Bindings.h"
#include "script/bind/Bind.h"
#include "script/lua/FrameworkBinder.h"
#include "tests/support/core/SourceDir.h"
#include "tests/support/script/ReportingLua.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kxbind::i;

// Turns the live Lua table qe into a sorted list of text lines and compares it with the committed
// listing. ListTable walks the tables recursively from the top; a table that holds this tag names
// its class, and ListClass then adds what the host has on record for it. Names are sorted at each
// step, because neither Lua's table order nor the order of registration may show in the result. On
// a difference the whole listing is dumped to a file.
const char kNamespaceTag[] = "__KXBIND_LUANAMESPACEDESCRIPTIONTAG";

// Uses the stream's default six significant digits, so 3 gives "3" and 1000000 gives "1e+06"; the
// committed listing has to hold the same form.
std::string Number(lua_Number n)
{
    std::ostringstream text;
    text << n;
    return text.str();
}

void ListClass(kxbind::CHost& host, GenericClass& cls, std::vector<std::string>& out)
{
    lua_State* L = host.GetLuaState();
    out.push_back("class " + std::string(cls.GetFullName().View()));
    // Kept apart from out so that sorting leaves the class line on top of its own block.
    std::vector<std::string> lines;
    for (const auto& [key, adapter] : cls.Adapters()) {
        GenericClass* target = host.FindGenericClass(key);
        // A target class the host doesn't know is listed by its key's own name instead.
        const std::string name = target ? std::string(target->GetFullName().View()) : key.Name();
        lines.push_back((adapter->IsInheritance() ? "  base " : "  converts to ") + name);
    }
    for (ConstructorRecord* c : cls.Constructors())
        lines.push_back("  constructor " + std::string(c->GetSignatureText(host).View()));
    // Methods are listed by name and constness alone, so a change of their arguments doesn't show
    // here, unlike for constructors and free functions.
    for (const auto& [name, method] : cls.Methods())
        lines.push_back(std::string("  method ") + name + (method->IsConst() ? " const" : ""));
    for (const auto& [name, member] : cls.Members())
        lines.push_back(std::string("  member ") + name);
    for (const auto& [name, constant] : cls.Constants()) {
        // Push leaves the constant on the Lua stack, and the pop below keeps the stack level for
        // the caller. A constant that is not a number would be listed as 0.
        constant->Push(L);
        lines.push_back(std::string("  constant ") + name + " = " + Number(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    std::sort(lines.begin(), lines.end());
    out.insert(out.end(), lines.begin(), lines.end());
}

// The table on top of the stack, named path: its class (when it is a class table), then its functions and nested
// tables in name order.
void ListTable(kxbind::CHost& host, const std::string& path, std::vector<std::string>& out)
{
    lua_State* L = host.GetLuaState();
    // An absolute index, because the pushes below move whatever -1 refers to.
    const int table = lua_gettop(L);
    lua_getfield(L, table, kNamespaceTag);
    if (lua_isstring(L, -1)) {
        GenericClass* cls = host.FindGenericClassByName(lua_tostring(L, -1));
        if (cls)
            ListClass(host, *cls, out);
        else
            out.push_back("class " + path + " without a record");
    } else {
        out.push_back("table " + path);
    }
    lua_pop(L, 1);
    std::vector<std::string> keys;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        // The key's type is tested before lua_tostring, which would turn a number key into a
        // string in place and break lua_next. Entries other than tables and C functions are passed
        // over.
        if (lua_type(L, -2) == LUA_TSTRING && (lua_istable(L, -1) || lua_iscfunction(L, -1)))
            keys.emplace_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
        lua_getfield(L, table, key.c_str());
        const std::string name = path + "." + key;
        if (lua_istable(L, -1)) {
            // The full path, such as qe.name, is also the key for finding functions. The recursion
            // relies on no table being reachable from itself.
            ListTable(host, name, out);
        } else if (const auto* overloads = host.FindFunctions(name)) {
            std::vector<std::string> forms;
            for (GenericFunction* f : *overloads)
                forms.push_back("function " + std::string(f->GetSignatureText(host).View()));
            std::sort(forms.begin(), forms.end());
            out.insert(out.end(), forms.begin(), forms.end());
        }
        lua_pop(L, 1);
    }
}

std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

TEST(QuestLayout, TheMainStateHoldsQeAsListed)
{
    kx::test::CReportingLua lua("layout");
    kx::bindings::InstallAreaBinders();
    kx::lua::BindKX(lua);
    kx::bindings::BindGameTables(lua);
    ASSERT_TRUE(lua.reports.empty()) << lua.reports.front();
    EXPECT_FALSE(lua.IsLuaValueDefined("kminigames"));

    std::vector<std::string> actual;
    lua_State* L = lua.GetLuaState();
    lua_getglobal(L, "qe");
    ASSERT_TRUE(lua_istable(L, -1));
    ListTable(lua, "qe", actual);
    lua_pop(L, 1);
    // Checked again, since the walk itself may have caused reports.
    ASSERT_TRUE(lua.reports.empty()) << lua.reports.front();

    const std::filesystem::path golden =
        std::filesystem::path(kx::test::SourceDir()) / "tests/bindings/data/qe_layout.txt";
    const std::vector<std::string> expected = ReadLines(golden);
    if (actual != expected) {
        std::ofstream dump("qe_layout.actual.txt");
        for (const std::string& line : actual)
            dump << line << '\n';
        size_t i = 0;
        while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
            ++i;
        FAIL() << "first difference at line " << i + 1 << ": expected \""
               << (i < expected.size() ? expected[i] : "<end>") << "\", got \""
               << (i < actual.size() ? actual[i] : "<end>") << "\" (whole listing in "
               << std::filesystem::absolute("qe_layout.actual.txt") << ")";
    }
}

} // namespace
