#include "script/bind/MethodReads.h"

#include "script/bind/GenericClass.h"
#include "script/bind/Host.h"
#include "script/bind/Trampoline.h"

namespace kxbind::i {

namespace {
// The key, in a value's own method table, of the value itself.
char g_ownMethodsValueKey;
// The registry key of the metatable that every own method table shares.
char g_ownMethodsMetaKey;
} // namespace

ObjectHeader* IndexedObject(CHost& host, lua_State* L, const char* who)
{
    ObjectHeader* h = ToObjectHeader(L, 1);
    if (!h) {
        host.Error("%s: the indexed value is a %s, not an engine object.\n", who, luaL_typename(L, 1));
        return nullptr;
    }
    if (lua_type(L, 2) != LUA_TSTRING) {
        host.Error("%s: %s has fields and methods named by strings, not by a %s.\n", who, h->cls->GetFullName().c_str(),
                   luaL_typename(L, 2));
        return nullptr;
    }
    return h;
}

int GenericClass::MetaOperatorIndex(lua_State* L)
{
    // A method read again: a hit needs no check that the value is one of this metatable's (a script can call
    // __index by hand with anything): only such values are recorded, and the slot's closure, while it lives,
    // holds the value that has this address. Nothing here allocates, raises or throws, so the hit runs before the
    // guard that every other read takes.
    if (const void* header = lua_touserdata(L, 1);
        header && lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TSTRING) {
        const char* name = lua_tolstring(L, 2, nullptr);
        const auto* reads = static_cast<const MethodReads*>(lua_touserdata(L, lua_upvalueindex(3)));
        const MethodReads::Entry& entry = reads->entries[MethodReads::Slot(header, name)];
        // The slot's closure holds the value whose header this is; once the value has been read often enough
        // the guarded read below gives it its own methods.
        if (entry.header == header && entry.name == name) {
            uint8_t& valueReads = static_cast<ObjectHeader*>(const_cast<void*>(header))->methodReads;
            lua_rawgeti(L, lua_upvalueindex(2), MethodReads::Slot(header, name) + 1);
            if (lua_type(L, -1) != LUA_TNIL && valueReads < kOwnMethodsAfter) {
                ++valueReads;
                return 1;
            }
            lua_pop(L, 1);
        }
    }
    return Trampoline<&GenericClass::ReadIndex>(L);
}

int GenericClass::ReadIndex(lua_State* L)
{
    auto* reads = static_cast<MethodReads*>(lua_touserdata(L, lua_upvalueindex(3)));
    const void* header = lua_touserdata(L, 1);
    const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    const int slot = MethodReads::Slot(header, name);
    const bool ours = lua_getmetatable(L, 1) && lua_rawequal(L, -1, lua_upvalueindex(1));
    lua_settop(L, 2);
    CHost& host = CHost::ForState(L);
    ObjectHeader* h = IndexedObject(host, L, "MetaOperatorIndex");
    if (!h)
        return 0;
    const char* key = lua_tostring(L, 2);
    if (ours && h->methodReads >= kOwnMethodsAfter) {
        GiveOwnMethods(L, lua_upvalueindex(1));
        return ReadOwnMethod(L);
    }
    if (h->cls->PushMethod(L, key)) {
        if (ours) {
            reads->entries[slot] = {header, name};
            lua_pushvalue(L, -1);
            lua_rawseti(L, lua_upvalueindex(2), slot + 1);
        }
        return 1;
    }
    return ReadMemberOrConstant(L, host, *h, key);
}

void GenericClass::GiveOwnMethods(lua_State* L, int classMeta)
{
    int entries = 0;
    for (lua_pushnil(L); lua_next(L, classMeta); lua_pop(L, 1))
        ++entries;
    lua_createtable(L, 0, entries);
    const int own = lua_gettop(L);
    for (lua_pushnil(L); lua_next(L, classMeta);) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, own);
    }
    lua_createtable(L, 0, 2);
    lua_pushlightuserdata(L, &g_ownMethodsValueKey);
    lua_pushvalue(L, 1);
    lua_rawset(L, -3);
    lua_pushlightuserdata(L, &g_ownMethodsMetaKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, &Trampoline<&GenericClass::OwnMethodsIndex>);
        lua_setfield(L, -2, "__index");
        lua_pushlightuserdata(L, &g_ownMethodsMetaKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, own, "__index");
    lua_insert(L, own);
    // The value's own, and no other value's: the debug library gives it back to this value alone.
    RegisterObjectMetatable(L, lua_touserdata(L, 1));
    lua_setmetatable(L, 1);
}

int GenericClass::OwnMethodsIndex(lua_State* L)
{
    // (methods, key) becomes (value, key, methods); anything but an own method table gives nil as the value.
    lua_settop(L, 2);
    if (lua_istable(L, 1)) {
        lua_pushlightuserdata(L, &g_ownMethodsValueKey);
        lua_rawget(L, 1);
    } else {
        lua_pushnil(L);
    }
    lua_insert(L, 1);
    lua_insert(L, 2);
    return ReadOwnMethod(L);
}

int GenericClass::ReadOwnMethod(lua_State* L)
{
    CHost& host = CHost::ForState(L);
    ObjectHeader* h = IndexedObject(host, L, "MetaOperatorIndex");
    if (!h)
        return 0;
    const char* key = lua_tostring(L, 2);
    if (h->cls->PushMethod(L, key)) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -2);
        lua_rawset(L, 3);
        return 1;
    }
    return ReadMemberOrConstant(L, host, *h, key);
}

} // namespace kxbind::i
