// __kxtest_signatures(name): what the binding declared under a full name, in the texts of its "candidates are"
// lists. For a class: { methods = { name = { text, ... } }, constructors = { text, ... }, bases = { name, ... } };
// for a free function: { functions = { text, ... } }; nil for anything else. The typed random-call suite builds
// its calls from these.

#include "script/bind/GenericClass.h"
#include "script/bind/Overloads.h"
#include "tests/harness/TestLua.h"

#include <map>
#include <string>
#include <vector>

namespace kx::test {

namespace {

CTestLua* g_host = nullptr;

void PushTexts(lua_State* L, const std::vector<std::string>& texts)
{
    lua_createtable(L, static_cast<int>(texts.size()), 0);
    for (size_t k = 0; k < texts.size(); ++k) {
        lua_pushlstring(L, texts[k].data(), texts[k].size());
        lua_rawseti(L, -2, static_cast<int>(k + 1));
    }
}

int Signatures(lua_State* L)
{
    const std::string name = luaL_checkstring(L, 1);
    CTestLua& host = *g_host;
    std::map<std::string, std::vector<std::string>> methods;
    std::vector<std::string> constructors, bases, functions;
    if (kxbind::i::GenericClass* cls = host.FindGenericClassByName(name)) {
        for (const auto& [method, record] : cls->Methods())
            methods[method].emplace_back(record->GetSignatureText(host).View());
        for (const auto* constructor : cls->Constructors())
            constructors.emplace_back(constructor->GetSignatureText(host).View());
        for (const auto& [key, adapter] : cls->Adapters())
            if (kxbind::i::GenericClass* base = adapter->GetTargetGenericClass(host); base && adapter->IsInheritance())
                bases.emplace_back(base->GetFullName().View());
        lua_newtable(L);
        lua_newtable(L);
        for (const auto& [method, texts] : methods) {
            PushTexts(L, texts);
            lua_setfield(L, -2, method.c_str());
        }
        lua_setfield(L, -2, "methods");
        PushTexts(L, constructors);
        lua_setfield(L, -2, "constructors");
        PushTexts(L, bases);
        lua_setfield(L, -2, "bases");
        return 1;
    }
    if (const auto* overloads = host.FindFunctions(name)) {
        for (const auto* function : *overloads)
            functions.emplace_back(function->GetSignatureText(host).View());
        lua_newtable(L);
        PushTexts(L, functions);
        lua_setfield(L, -2, "functions");
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

} // namespace

void BindDeclarations(CTestLua& lua)
{
    g_host = &lua;
    lua_register(lua.GetLuaState(), "__kxtest_signatures", &Signatures);
}

} // namespace kx::test
