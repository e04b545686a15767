#include "script/bind/DebugLibraryGuard.h"

#include "script/bind/GenericClass.h"
#include "script/bind/Trampoline.h"
#include "script/bind/ObjectHeader.h"
#include "script/bind/ProtectedLua.h"

namespace kxbind {

namespace {

// The library's own function of the same name is each guard's first upvalue.
int CallOriginal(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// debug.getregistry(): the registry holds the engine's host, its class records and the metatables its objects
// trust; a script that changed them could make the engine read one kind of value as another.
int GetRegistry(lua_State* L)
{
    return luaL_error(L, "debug.getregistry is not available: the registry holds the engine's own state");
}

// What a userdata is, as its kind decides which metatable and environment it may have: an engine object (its bytes
// an object header, also while a script has taken its metatable away), a userdata of Lua's or a library's own whose
// C code knows it by the metatable it was made with (a file, LuaFileSystem's directories and locks: luaL_newmetatable
// keeps each such metatable in the registry under its name), or any other (a proxy), whose bytes nothing reads.
struct UserdataKind {
    i::ObjectHeader* object = nullptr;
    const char* library = nullptr;
};

// The registry's table of engine objects whose metatable a script took away (weak keys): their finalisers.
char g_strippedKey;
// The key, in such an object's environment, of the proxy that finalises it.
char g_finaliserKey;
// The registry key of the proxies' metatable.
char g_finaliserMetaKey;

// The name under which the registry keeps the table at index as a library's metatable, or null.
const char* LibraryMetatableName(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return nullptr;
    const int at = index < 0 ? lua_gettop(L) + index + 1 : index;
    for (lua_pushnil(L); lua_next(L, LUA_REGISTRYINDEX); lua_pop(L, 1))
        if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, at)) {
            const char* name = lua_tostring(L, -2); // a key of the registry: it stays
            lua_pop(L, 2);
            return name;
        }
    return nullptr;
}

bool IsStripped(lua_State* L, int index)
{
    lua_pushlightuserdata(L, &g_strippedKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool stripped = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, index);
        lua_rawget(L, -2);
        stripped = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return stripped;
}

UserdataKind KindOf(lua_State* L, int index)
{
    UserdataKind kind;
    if (lua_type(L, index) != LUA_TUSERDATA)
        return kind;
    kind.object = i::ToObjectHeader(L, index);
    if (!kind.object && IsStripped(L, index))
        kind.object = static_cast<i::ObjectHeader*>(lua_touserdata(L, index));
    if (!kind.object && lua_getmetatable(L, index)) {
        kind.library = LibraryMetatableName(L, -1);
        lua_pop(L, 1);
    }
    return kind;
}

// debug.setfenv(o, t): a bound object's environment keeps what it refers into alive; a C function's is the engine's.
int SetFenv(lua_State* L)
{
    if (KindOf(L, 1).object)
        return luaL_error(L, "debug.setfenv: the environment of an engine object (%s) cannot be changed",
                          luaL_typename(L, 1));
    if (lua_iscfunction(L, 1))
        return luaL_error(L, "debug.setfenv: the environment of a C function cannot be changed");
    return CallOriginal(L);
}

// debug.getfenv(o): the environment of a C function is its library's or the engine's own state (io's functions
// read their default files from theirs), and a bound object's keeps what the object refers into and what finalises
// it: neither is handed out. The script gets an empty table of its own, as for a value without one.
int GetFenv(lua_State* L)
{
    if (lua_iscfunction(L, 1) || KindOf(L, 1).object) {
        lua_newtable(L);
        return 1;
    }
    return CallOriginal(L);
}

// The proxy's finaliser: gives up what the stripped object's value owns, as the value's own finaliser would have.
int FinaliseStripped(lua_State* L)
{
    lua_getfenv(L, 1);
    if (!lua_istable(L, -1))
        return 0;
    lua_rawgeti(L, -1, 1);
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) == sizeof(i::ObjectHeader)) {
        auto* h = static_cast<i::ObjectHeader*>(lua_touserdata(L, -1));
        if (h->cls)
            h->cls->GiveUp(L, *h);
    }
    return 0;
}

// The engine object at index loses its metatable, and with it its finaliser: a proxy that its environment holds,
// and that holds it, finalises it when both are collected, unless its own metatable comes back first.
void Strip(lua_State* L, int index)
{
    if (IsStripped(L, index))
        return;
    lua_pushlightuserdata(L, &g_strippedKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, &g_strippedKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, index);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    lua_newuserdata(L, 0);
    const int proxy = lua_gettop(L);
    lua_pushlightuserdata(L, &g_finaliserMetaKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, &FinaliseStripped);
        lua_setfield(L, -2, "__gc");
        lua_pushlightuserdata(L, &g_finaliserMetaKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_setmetatable(L, proxy);
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, proxy);
    // The object's environment: its owner link when it has one, else a table of its own (a new value's is the
    // environment of the function that made it, never to be written to).
    lua_getfenv(L, index);
    if (!i::IsObjectEnvironment(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, index);
    }
    lua_pushlightuserdata(L, &g_finaliserKey);
    lua_pushvalue(L, proxy);
    lua_rawset(L, -3);
    lua_settop(L, proxy - 1);
}

// The engine object at index has a metatable of its own again: its proxy finalises nothing.
void Unstrip(lua_State* L, int index)
{
    if (!IsStripped(L, index))
        return;
    lua_pushlightuserdata(L, &g_strippedKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, index);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_getfenv(L, index);
    lua_pushlightuserdata(L, &g_finaliserKey);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        lua_getfenv(L, -1);
        lua_pushnil(L);
        lua_rawseti(L, -2, 1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_pushlightuserdata(L, &g_finaliserKey);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Whether the table at index is the metatable the engine object h may carry: its class's, or its own (a value read
// often has one, a copy of its class's whose methods are its own).
bool IsOwnMetatable(lua_State* L, int index, const i::ObjectHeader& h)
{
    const void* owner = i::ObjectMetatableOwner(L, index);
    if (!owner)
        return false;
    if (owner == &h)
        return true;
    h.cls->PushMetatable(L);
    const bool classs = lua_rawequal(L, -1, index < 0 ? index - 1 : index);
    lua_pop(L, 1);
    return classs;
}

// debug.setmetatable(v, mt) on a userdata: a value carries only a metatable its kind may carry, as C code reads its
// bytes by the metatable it finds. An engine object: its class's, its own, or nil (and then one of those back); a
// userdata of Lua's or a library's: its own kind's, the one it was made with; any other userdata: none of those.
// Other values (a table, whose bytes nothing reads; the types' shared metatables) are as the library has them.
int SetMetatable(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_gettop(L) < 2)
        return CallOriginal(L);
    const UserdataKind kind = KindOf(L, 1);
    if (kind.object) {
        if (lua_isnil(L, 2)) {
            Strip(L, 1);
            return CallOriginal(L);
        }
        if (!IsOwnMetatable(L, 2, *kind.object))
            return luaL_error(
                L, "debug.setmetatable: an engine object (%s) takes no metatable but its class's, its own or nil",
                kind.object->cls->GetFullName().c_str());
        Unstrip(L, 1);
        return CallOriginal(L);
    }
    if (kind.library) {
        lua_getmetatable(L, 1);
        const bool same = lua_rawequal(L, -1, 2);
        lua_pop(L, 1);
        if (!same)
            return luaL_error(L, "debug.setmetatable: a userdata of the kind '%s' keeps its own metatable",
                              kind.library);
        return CallOriginal(L);
    }
    if (i::IsObjectMetatable(L, 2))
        return luaL_error(L, "debug.setmetatable: an engine object's metatable cannot be given to a userdata");
    if (const char* library = LibraryMetatableName(L, 2))
        return luaL_error(L, "debug.setmetatable: the metatable of the kind '%s' cannot be given to another userdata",
                          library);
    return CallOriginal(L);
}

// debug.getupvalue(f, n): a C function shows no upvalues (its values are the engine's own).
int GetUpvalue(lua_State* L)
{
    if (lua_iscfunction(L, 1))
        return 0;
    return CallOriginal(L);
}

// debug.setupvalue(f, n, v): a C function's upvalues are typed values its code trusts.
int SetUpvalue(lua_State* L)
{
    if (lua_iscfunction(L, 1))
        return luaL_error(L, "debug.setupvalue: the upvalues of a C function cannot be changed");
    return CallOriginal(L);
}

// Whether the script's level at levelAt (of the thread at index 1, or of L) is a C function's frame; the library's
// function, which the guard calls one level below itself, then gets the script's level.
bool IsCFrame(lua_State* L, int& levelAt)
{
    lua_State* of = lua_isthread(L, 1) ? lua_tothread(L, 1) : L;
    levelAt = lua_isthread(L, 1) ? 2 : 1;
    lua_Debug ar;
    if (lua_isnumber(L, levelAt) && lua_getstack(of, int(lua_tointeger(L, levelAt)), &ar) &&
        lua_getinfo(of, "S", &ar) && ar.what && ar.what[0] == 'C' && ar.what[1] == '\0')
        return true;
    // The library's function runs one level below this one: the script's level 1 is its level 2.
    if (of == L && lua_isnumber(L, levelAt)) {
        lua_pushinteger(L, lua_tointeger(L, levelAt) + 1);
        lua_replace(L, levelAt);
    }
    return false;
}

// debug.setlocal([thread,] level, n, v): a C function's stack slots hold the values it is working with.
int SetLocal(lua_State* L)
{
    int levelAt = 0;
    if (IsCFrame(L, levelAt))
        return luaL_error(L, "debug.setlocal: the stack slots of a C function cannot be changed");
    return CallOriginal(L);
}

// debug.getlocal([thread,] level, n): a C function shows no stack slots, as it shows no upvalues. A finaliser that a
// collection runs in the middle of the engine's work could otherwise read the tables the engine keeps from scripts.
int GetLocal(lua_State* L)
{
    int levelAt = 0;
    if (IsCFrame(L, levelAt))
        return 0;
    return CallOriginal(L);
}

struct Guard {
    const char* name;
    lua_CFunction guard;
};

constexpr Guard kGuards[] = {{"setfenv", &SetFenv},       {"getfenv", &GetFenv},       {"setmetatable", &SetMetatable},
                             {"getupvalue", &GetUpvalue}, {"setupvalue", &SetUpvalue}, {"setlocal", &SetLocal},
                             {"getlocal", &GetLocal}};

int Install(lua_State* L)
{
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1))
        return 0;
    const int debug = lua_gettop(L);
    for (const Guard& g : kGuards) {
        lua_getfield(L, debug, g.name);
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushcclosure(L, g.guard, 1);
        lua_setfield(L, debug, g.name);
    }
    lua_pushcfunction(L, &GetRegistry);
    lua_setfield(L, debug, "getregistry");
    return 0;
}

} // namespace

void GuardDebugLibrary(lua_State* L)
{
    if (L)
        RunProtected(L, &Install, nullptr);
}

} // namespace kxbind
