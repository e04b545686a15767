// The six global functions every host installs: const marking, type names and casts.

#include "script/bind/GenericClass.h"
#include "script/bind/Host.h"
#include "script/bind/ReportText.h"
#include "script/bind/Trampoline.h"

#include <string>

namespace kxbind::i {

namespace {

const char kNamespaceTag[] = "__KXBIND_LUANAMESPACEDESCRIPTIONTAG";

int PushTypeName(lua_State* L, bool extended, bool rtti)
{
    const int top = lua_gettop(L);
    if (top == 0) {
        lua_pushliteral(L, "nil");
        return 1;
    }
    if (ObjectHeader* h = ToObjectHeader(L, top)) {
        std::string name = rtti ? h->cls->GetTypeKey().Name() : std::string(h->cls->GetFullName().View());
        if (extended) {
            if (h->isConst)
                name += " const";
            if (h->owned)
                name += " owned";
        }
        lua_pushlstring(L, name.data(), name.size());
        return 1;
    }
    if (lua_type(L, top) == LUA_TLIGHTUSERDATA) {
        lua_pushliteral(L, "raw pointer");
        return 1;
    }
    lua_pushstring(L, lua_typename(L, lua_type(L, top)));
    return 1;
}

int GetType(lua_State* L) { return PushTypeName(L, false, false); }

int GetTypeEx(lua_State* L) { return PushTypeName(L, true, false); }

int GetRttiType(lua_State* L) { return PushTypeName(L, false, true); }

int Const(lua_State* L)
{
    if (lua_gettop(L) == 0) {
        lua_pushnil(L);
        return 1;
    }
    if (ObjectHeader* h = ToObjectHeader(L, 1))
        h->isConst = lua_gettop(L) >= 2 ? lua_toboolean(L, 2) != 0 : 1;
    lua_pushvalue(L, 1);
    return 1;
}

// The target class name: a string, or a class table's tag. The text stays with the string or table at index 2;
// nothing of the caller's is left on the C++ heap while Lua runs.
const char* TargetName(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TSTRING)
        return lua_tostring(L, 2);
    if (!lua_istable(L, 2))
        return nullptr;
    lua_pushstring(L, kNamespaceTag);
    lua_rawget(L, 2);
    const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    lua_pop(L, 1);
    return name;
}

// A cast without an object to cast: what it was given instead and where, and the look-up that left a nil.
void ReportNoObject(lua_State* L, CHost& host, const char* who)
{
    if (lua_gettop(L) < 2) {
        host.Error("%s: missings parameters", who);
        return;
    }
    const bool nil = lua_isnil(L, 1);
    const std::string& origin = nil ? CHost::EmptyLookupFor(L) : std::string();
    const std::string lookup = origin.empty() ? std::string() : "The nil may come from: " + origin + ".\n";
    host.Error("%s: the value to cast is %s, not an engine object.\n%s%s", who,
               nil ? "nil" : lua_typename(L, lua_type(L, 1)), CalledFromLine(L).c_str(), lookup.c_str());
}

// The value of h (at index 1) as a value of target: the object converted along the classes' declared relations (its
// bases, and down from them where the object is of the derived class), or nil when it is no object of target's.
int PushConverted(lua_State* L, CHost& host, ObjectHeader* h, GenericClass* target)
{
    // A down-cast reads the object's type: never through a stale value.
    if (!h->cls->CheckAlive(host, *h))
        return 0;
    void* converted = h->cls->UpCastTo(host, target->GetTypeKey(), h->object);
    if (!converted) {
        lua_pushnil(L);
        return 1;
    }
    const uint8_t isConst = h->isConst;
    // A class with a check of its own reports once its object is gone; any other alias keeps the value alive.
    const bool anchored = !target->HasLiveness() && (h->owned || HasObjectEnvironment(L, 1));
    ObjectHeader* made = target->CreateObjectUserdata(L);
    *made = target->MakeHeader(converted, 0, isConst);
    // The alias is the same object: it lives as long as the value cast does, and is checked with it.
    GenericClass::InheritOwner(*made, *ToObjectHeader(L, 1));
    if (anchored)
        AnchorTopToOwner(L, 1);
    return 1;
}

// Both casts, named by the function a script called. The old unchecked cast (__cast_unsafe), kept for the scripts that
// call it, gives nil without a report for an unknown class, as it always did. It once took any address as an object of
// any class (a raw pointer, another class's object read as the target's bytes); now it converts as __cast does, and a
// raw pointer is no engine object.
int CastAs(lua_State* L, const char* caller, bool unknownClassIsNil)
{
    CHost& host = CHost::ForState(L);
    ObjectHeader* h = lua_gettop(L) >= 2 ? ToObjectHeader(L, 1) : nullptr;
    if (!h) {
        ReportNoObject(L, host, caller);
        return 0;
    }
    const char* name = TargetName(L);
    if (!name) {
        host.Error("%s: can't retreive target type name", caller);
        return 0;
    }
    GenericClass* target = host.FindGenericClassByName(name);
    if (!target) {
        if (unknownClassIsNil) {
            lua_pushnil(L);
            return 1;
        }
        host.Error("%s: can't target generic class for %s", caller, name);
        return 0;
    }
    return PushConverted(L, host, h, target);
}

int Cast(lua_State* L) { return CastAs(L, "LuaCast", false); }

int CastUnsafe(lua_State* L) { return CastAs(L, "LuaCastUnsafe", true); }

} // namespace

void RegisterBuiltinFunctions(lua_State* L)
{
    lua_register(L, "__get_rtti_type", &Trampoline<&GetRttiType>);
    lua_register(L, "__get_type", &Trampoline<&GetType>);
    lua_register(L, "__get_typeex", &Trampoline<&GetTypeEx>);
    lua_register(L, "__cast_unsafe", &Trampoline<&CastUnsafe>);
    lua_register(L, "__const", &Trampoline<&Const>);
    lua_register(L, "__cast", &Trampoline<&Cast>);
}

} // namespace kxbind::i
