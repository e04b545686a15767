#include "script/host/DebugLibraryGuard.h"

#include "script/host/ObjectHeader.h"
#include "script/host/ProtectedLua.h"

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

// debug.setfenv(o, t): a bound object's environment keeps what it refers into alive; a C function's is the engine's.
int SetFenv(lua_State* L)
{
    if (i::ToObjectHeader(L, 1))
        return luaL_error(L, "debug.setfenv: the environment of an engine object (%s) cannot be changed",
                          luaL_typename(L, 1));
    if (lua_iscfunction(L, 1))
        return luaL_error(L, "debug.setfenv: the environment of a C function cannot be changed");
    return CallOriginal(L);
}

// debug.getfenv(o): a bound object's own environment is not handed out (emptied, it would let go of what the object
// refers into); the script gets an empty table, as for a value without one.
int GetFenv(lua_State* L)
{
    if (i::ToObjectHeader(L, 1) && i::HasObjectEnvironment(L, 1)) {
        lua_newtable(L);
        return 1;
    }
    return CallOriginal(L);
}

// Whether the value at index is the metatable of Lua's files, which trusts a userdata's bytes as the file's stream.
bool IsFileMetatable(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return false;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    const bool same = lua_rawequal(L, -1, index);
    lua_pop(L, 1);
    return same;
}

// Whether the userdata at index already has the files' metatable (a file given its own metatable again).
bool IsFile(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index))
        return false;
    const bool file = IsFileMetatable(L, lua_gettop(L));
    lua_pop(L, 1);
    return file;
}

// debug.setmetatable(v, mt): a bound object's metatable may be swapped (its header keeps its class), but an engine
// object's metatable given to any other userdata would make that userdata's bytes read as an object header, and the
// files' metatable would make them read as a stream that a write then writes through.
int SetMetatable(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TUSERDATA && !i::ToObjectHeader(L, 1) && i::IsObjectMetatable(L, 2))
        return luaL_error(L, "debug.setmetatable: an engine object's metatable cannot be given to a %s",
                          luaL_typename(L, 1));
    if (lua_type(L, 1) == LUA_TUSERDATA && IsFileMetatable(L, 2) && !IsFile(L, 1))
        return luaL_error(L, "debug.setmetatable: a file's metatable cannot be given to another userdata");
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

// debug.setlocal([thread,] level, n, v): a C function's stack slots hold the values it is working with.
int SetLocal(lua_State* L)
{
    lua_State* of = lua_isthread(L, 1) ? lua_tothread(L, 1) : L;
    const int levelAt = lua_isthread(L, 1) ? 2 : 1;
    lua_Debug ar;
    if (lua_isnumber(L, levelAt) && lua_getstack(of, int(lua_tointeger(L, levelAt)), &ar) &&
        lua_getinfo(of, "S", &ar) && ar.what && ar.what[0] == 'C' && ar.what[1] == '\0')
        return luaL_error(L, "debug.setlocal: the stack slots of a C function cannot be changed");
    // The library's function runs one level below this one: the script's level 1 is its level 2.
    if (of == L && lua_isnumber(L, levelAt)) {
        lua_pushinteger(L, lua_tointeger(L, levelAt) + 1);
        lua_replace(L, levelAt);
    }
    return CallOriginal(L);
}

struct Guard {
    const char* name;
    lua_CFunction guard;
};

constexpr Guard kGuards[] = {{"setfenv", &SetFenv},       {"getfenv", &GetFenv},       {"setmetatable", &SetMetatable},
                             {"getupvalue", &GetUpvalue}, {"setupvalue", &SetUpvalue}, {"setlocal", &SetLocal}};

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
