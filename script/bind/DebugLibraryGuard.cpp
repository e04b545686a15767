#include "script/bind/DebugLibraryGuard.h"

#include "script/bind/GenericClass.h"
#include "script/bind/ObjectHeader.h"
#include "script/bind/ProtectedLua.h"
#include "script/bind/Trampoline.h"

#include <cstring>

namespace kxbind {

namespace {

// Every guard does its work itself with the C API and never calls the library's own function: a function a guard
// called would sit on the stack under it, and a coroutine that dies there keeps its frame, where
// debug.getinfo(co, 0, "f") would hand it to the script with none of the rules below.

// The thread a function of the library works on: the one at index 1 when given (*arg 1), else L (*arg 0).
lua_State* ThreadArgument(lua_State* L, int* arg)
{
    if (lua_isthread(L, 1)) {
        *arg = 1;
        return lua_tothread(L, 1);
    }
    *arg = 0;
    return L;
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
// The registry's table of userdata whose environment a script gave them (weak keys).
char g_scriptEnvironmentKey;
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

// The registry's weak-keyed table under key, made when make is set; false when there is none.
bool PushWeakTable(lua_State* L, char* key, bool make)
{
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1) || !make)
        return lua_istable(L, -1);
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

// Whether the value at index is a key of the registry's weak table under key.
bool IsMarked(lua_State* L, char* key, int index)
{
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    bool marked = false;
    if (PushWeakTable(L, key, false)) {
        lua_pushvalue(L, index);
        lua_rawget(L, -2);
        marked = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return marked;
}

// Makes the value at index a key of the registry's weak table under key (set) or no longer one.
void Mark(lua_State* L, char* key, int index, bool set)
{
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    PushWeakTable(L, key, true);
    lua_pushvalue(L, index);
    if (set)
        lua_pushboolean(L, 1);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool IsStripped(lua_State* L, int index) { return IsMarked(L, &g_strippedKey, index); }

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
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    if (KindOf(L, 1).object)
        return luaL_error(L, "debug.setfenv: the environment of an engine object (%s) cannot be changed",
                          luaL_typename(L, 1));
    if (lua_iscfunction(L, 1))
        return luaL_error(L, "debug.setfenv: the environment of a C function cannot be changed");
    if (lua_setfenv(L, 1) == 0)
        return luaL_error(L, "'setfenv' cannot change environment of given object");
    if (lua_type(L, 1) == LUA_TUSERDATA)
        Mark(L, &g_scriptEnvironmentKey, 1, true);
    return 1;
}

// debug.getfenv(o): the environment of a C function is its library's or the engine's own state (io's functions
// read their default files from theirs), and so is a userdata's until a script gives it one: C code gives a userdata
// the environment of the function that makes it (every file of Lua's shares io's, where io.write finds the default
// output), and a bound object's keeps what the object refers into and what finalises it. None of those is handed
// out: the script gets an empty table of its own, as for a value without one.
int GetFenv(lua_State* L)
{
    luaL_checkany(L, 1);
    if (lua_iscfunction(L, 1) || (lua_type(L, 1) == LUA_TUSERDATA && !IsMarked(L, &g_scriptEnvironmentKey, 1)))
        lua_newtable(L);
    else
        lua_getfenv(L, 1);
    return 1;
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
    Mark(L, &g_strippedKey, index, true);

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
    Mark(L, &g_strippedKey, index, false);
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

// Raises unless the userdata at 1 may carry the metatable at 2 (nil or a table); an engine object that loses its
// metatable is stripped first, one that takes its own back unstripped.
void CheckUserdataMetatable(lua_State* L)
{
    const UserdataKind kind = KindOf(L, 1);
    if (kind.object) {
        if (lua_isnil(L, 2)) {
            Strip(L, 1);
            return;
        }
        if (!IsOwnMetatable(L, 2, *kind.object))
            luaL_error(L,
                       "debug.setmetatable: an engine object (%s) takes no metatable but its class's, its own or nil",
                       kind.object->cls->GetFullName().c_str());
        Unstrip(L, 1);
        return;
    }
    if (kind.library) {
        lua_getmetatable(L, 1);
        const bool same = lua_rawequal(L, -1, 2);
        lua_pop(L, 1);
        if (!same)
            luaL_error(L, "debug.setmetatable: a userdata of the kind '%s' keeps its own metatable", kind.library);
        return;
    }
    if (i::IsObjectMetatable(L, 2))
        luaL_error(L, "debug.setmetatable: an engine object's metatable cannot be given to a userdata");
    if (const char* library = LibraryMetatableName(L, 2))
        luaL_error(L, "debug.setmetatable: the metatable of the kind '%s' cannot be given to another userdata",
                   library);
}

// debug.setmetatable(v, mt) on a userdata: a value carries only a metatable its kind may carry, as C code reads its
// bytes by the metatable it finds. An engine object: its class's, its own, or nil (and then one of those back); a
// userdata of Lua's or a library's: its own kind's, the one it was made with; any other userdata: none of those.
// Other values (a table, whose bytes nothing reads; the types' shared metatables) are as the library has them.
int SetMetatable(lua_State* L)
{
    const int type = lua_type(L, 2);
    luaL_argcheck(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
    lua_settop(L, 2);
    if (lua_type(L, 1) == LUA_TUSERDATA)
        CheckUserdataMetatable(L);
    lua_pushboolean(L, lua_setmetatable(L, 1));
    return 1;
}

// debug.getupvalue(f, n) and debug.setupvalue(f, n, v) (setting when set): a C function shows no upvalues (they are
// typed values its code trusts) and its upvalues cannot be changed; a Lua function's are the script's own.
int Upvalue(lua_State* L, bool set)
{
    if (set) {
        luaL_checkany(L, 3);
        lua_settop(L, 3);
    }
    const int n = luaL_checkint(L, 2);
    luaL_checktype(L, 1, LUA_TFUNCTION);
    if (lua_iscfunction(L, 1)) {
        if (set)
            return luaL_error(L, "debug.setupvalue: the upvalues of a C function cannot be changed");
        return 0;
    }
    const char* name = set ? lua_setupvalue(L, 1, n) : lua_getupvalue(L, 1, n);
    if (!name)
        return 0;
    lua_pushstring(L, name);
    if (set)
        return 1;
    lua_insert(L, -2);
    return 2;
}

int GetUpvalue(lua_State* L) { return Upvalue(L, false); }
int SetUpvalue(lua_State* L) { return Upvalue(L, true); }

// The frame at the level given at arg + 1 of the thread L1, or an argument error.
void StackLevel(lua_State* L, lua_State* L1, int arg, lua_Debug* ar)
{
    if (!lua_getstack(L1, luaL_checkint(L, arg + 1), ar))
        luaL_argerror(L, arg + 1, "level out of range");
}

bool IsCFrame(lua_State* L1, lua_Debug* ar)
{
    return lua_getinfo(L1, "S", ar) && ar->what && ar->what[0] == 'C' && ar->what[1] == '\0';
}

// debug.getlocal([thread,] level, n): a C function shows no stack slots, as it shows no upvalues. A finaliser that a
// collection runs in the middle of the engine's work could otherwise read the tables the engine keeps from scripts.
int GetLocal(lua_State* L)
{
    int arg;
    lua_State* L1 = ThreadArgument(L, &arg);
    lua_Debug ar;
    StackLevel(L, L1, arg, &ar);
    const int n = luaL_checkint(L, arg + 2);
    if (IsCFrame(L1, &ar))
        return 0;
    if (L1 != L && !lua_checkstack(L1, 1))
        return luaL_error(L, "stack overflow");
    const char* name = lua_getlocal(L1, &ar, n);
    if (!name) {
        lua_pushnil(L);
        return 1;
    }
    lua_xmove(L1, L, 1);
    lua_pushstring(L, name);
    lua_pushvalue(L, -2);
    return 2;
}

// debug.setlocal([thread,] level, n, v): a C function's stack slots hold the values it is working with.
int SetLocal(lua_State* L)
{
    int arg;
    lua_State* L1 = ThreadArgument(L, &arg);
    lua_Debug ar;
    StackLevel(L, L1, arg, &ar);
    const int n = luaL_checkint(L, arg + 2);
    luaL_checkany(L, arg + 3);
    if (IsCFrame(L1, &ar))
        return luaL_error(L, "debug.setlocal: the stack slots of a C function cannot be changed");
    if (L1 != L && !lua_checkstack(L1, 1))
        return luaL_error(L, "stack overflow");
    lua_settop(L, arg + 3);
    lua_xmove(L, L1, 1);
    lua_pushstring(L, lua_setlocal(L1, &ar, n));
    return 1;
}

// Whether the function at index is one a script reaches without the stack: a function of a library, held by a
// table of package.loaded (the globals among them) under its name. Read when asked, so a function the engine
// replaced in its library (Lua's own io.lines, xpcall) is not one, whenever it was replaced.
bool IsLibraryFunction(lua_State* L, int index)
{
    const int value = index < 0 ? lua_gettop(L) + index + 1 : index;
    if (!lua_checkstack(L, 4))
        return false;
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    const int loaded = lua_gettop(L);
    bool found = false;
    if (lua_istable(L, loaded))
        for (lua_pushnil(L); !found && lua_next(L, loaded); lua_pop(L, 1)) {
            if (!lua_istable(L, -1))
                continue;
            for (lua_pushnil(L); !found && lua_next(L, -2); lua_pop(L, 1))
                found = lua_rawequal(L, -1, value) != 0;
        }
    lua_settop(L, loaded - 1);
    return found;
}

// Moves the value on top of L1 (lua_getinfo's push) into the table on top of L as field; a frame's function only when
// shown is true or it may be shown.
void MoveInfoValue(lua_State* L, lua_State* L1, const char* field, bool shown = true)
{
    if (L == L1) {
        lua_pushvalue(L, -2);
        lua_remove(L, -3);
    } else {
        lua_xmove(L1, L, 1);
    }
    // A frame's function that is C and no library's is the engine's own, or one of Lua's that the engine keeps out
    // of reach: it is not handed out. Its table still says what it is (what = "C", its name).
    if (!shown && lua_iscfunction(L, -1) && !IsLibraryFunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_setfield(L, -2, field);
}

// debug.getinfo([thread,] f or level [, what]): as the library gives it, but func of a frame is a Lua function or a
// library's, never a C function of the engine's own. The options are Lua's ('>' is lua_getinfo's own, which would
// take whatever lies on the stack for a function).
int GetInfo(lua_State* L)
{
    int arg;
    lua_State* L1 = ThreadArgument(L, &arg);
    const char* options = luaL_optstring(L, arg + 2, "flnSu");
    if (std::strchr(options, '>'))
        return luaL_argerror(L, arg + 2, "invalid option");
    if (!lua_checkstack(L, 4) || (L1 != L && !lua_checkstack(L1, 3)))
        return luaL_error(L, "stack overflow");
    lua_Debug ar;
    const bool ofFrame = lua_isnumber(L, arg + 1);
    if (ofFrame) {
        if (!lua_getstack(L1, static_cast<int>(lua_tointeger(L, arg + 1)), &ar)) {
            lua_pushnil(L);
            return 1;
        }
    } else if (lua_isfunction(L, arg + 1)) {
        lua_pushfstring(L, ">%s", options);
        options = lua_tostring(L, -1);
        lua_pushvalue(L, arg + 1);
        lua_xmove(L, L1, 1);
    } else {
        return luaL_argerror(L, arg + 1, "function or level expected");
    }
    if (!lua_getinfo(L1, options, &ar))
        return luaL_argerror(L, arg + 2, "invalid option");
    lua_createtable(L, 0, 2);
    if (std::strchr(options, 'S')) {
        lua_pushstring(L, ar.source);
        lua_setfield(L, -2, "source");
        lua_pushstring(L, ar.short_src);
        lua_setfield(L, -2, "short_src");
        lua_pushinteger(L, ar.linedefined);
        lua_setfield(L, -2, "linedefined");
        lua_pushinteger(L, ar.lastlinedefined);
        lua_setfield(L, -2, "lastlinedefined");
        lua_pushstring(L, ar.what);
        lua_setfield(L, -2, "what");
    }
    if (std::strchr(options, 'l')) {
        lua_pushinteger(L, ar.currentline);
        lua_setfield(L, -2, "currentline");
    }
    if (std::strchr(options, 'u')) {
        lua_pushinteger(L, ar.nups);
        lua_setfield(L, -2, "nups");
    }
    if (std::strchr(options, 'n')) {
        lua_pushstring(L, ar.name);
        lua_setfield(L, -2, "name");
        lua_pushstring(L, ar.namewhat);
        lua_setfield(L, -2, "namewhat");
    }
    // lua_getinfo pushed the function before the lines: the lines are on top.
    if (std::strchr(options, 'L'))
        MoveInfoValue(L, L1, "activelines");
    if (std::strchr(options, 'f'))
        MoveInfoValue(L, L1, "func", !ofFrame);
    return 1;
}

// A function of a library's userdata kind (a method or metamethod in the kind's metatable) behind a check that its
// first argument is a userdata of that kind: some trust it (LuaFileSystem's directory finaliser reads any value as
// its directory), and a script reaches them all through getmetatable. Upvalues: the kind's metatable, its name and
// the function.
void CheckKindArgument(lua_State* L)
{
    const bool own =
        lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1) && lua_rawequal(L, -1, lua_upvalueindex(1));
    if (!own)
        luaL_typerror(L, 1, lua_tostring(L, lua_upvalueindex(2)));
    lua_pop(L, 1);
}

// The function runs in this frame, with this closure's environment (its own): no frame of its own to be handed out
// from a stack, and its errors name the method the script called.
int CheckedKindFunction(lua_State* L)
{
    CheckKindArgument(L);
    return lua_tocfunction(L, lua_upvalueindex(3))(L);
}

// A C closure reads its upvalues where it runs, so it is called (none of Lua's or LuaFileSystem's is one).
int CheckedKindClosure(lua_State* L)
{
    CheckKindArgument(L);
    lua_pushvalue(L, lua_upvalueindex(3));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Puts each C function of the table at index (a kind's metatable, at meta, named name) behind the check above.
void CheckKindFunctions(lua_State* L, int index, int meta, const char* name)
{
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1)) {
        const lua_CFunction f = lua_tocfunction(L, -1);
        if (!f || f == &CheckedKindFunction || f == &CheckedKindClosure)
            continue;
        const bool closure = lua_getupvalue(L, -1, 1) != nullptr;
        if (closure)
            lua_pop(L, 1);
        lua_pushvalue(L, -2);
        lua_pushvalue(L, meta);
        lua_pushstring(L, name);
        lua_pushvalue(L, -4);
        lua_pushcclosure(L, closure ? &CheckedKindClosure : &CheckedKindFunction, 3);
        lua_getfenv(L, -3);
        lua_setfenv(L, -2);
        // Replacing the value of a key lua_next is at keeps the traversal valid.
        lua_rawset(L, index);
    }
}

// Every userdata kind of Lua's and of the libraries has its metatable in the registry under its name
// (luaL_newmetatable); a table kept there by name that has a finaliser or methods is one.
void CheckLibraryKinds(lua_State* L)
{
    for (lua_pushnil(L); lua_next(L, LUA_REGISTRYINDEX); lua_pop(L, 1)) {
        if (lua_type(L, -2) != LUA_TSTRING || !lua_istable(L, -1))
            continue;
        const int meta = lua_gettop(L);
        lua_getfield(L, meta, "__gc");
        lua_getfield(L, meta, "__index");
        const bool kind = !lua_isnil(L, -1) || !lua_isnil(L, -2);
        const char* name = lua_tostring(L, meta - 1);
        if (kind) {
            CheckKindFunctions(L, meta, meta, name);
            if (lua_istable(L, -1) && !lua_rawequal(L, -1, meta))
                CheckKindFunctions(L, lua_gettop(L), meta, name);
        }
        lua_settop(L, meta);
    }
}

struct Replacement {
    const char* name;
    lua_CFunction function;
};

constexpr Replacement kReplacements[] = {
    {"getinfo", &GetInfo},           {"setfenv", &SetFenv},       {"getfenv", &GetFenv},
    {"setmetatable", &SetMetatable}, {"getupvalue", &GetUpvalue}, {"setupvalue", &SetUpvalue},
    {"setlocal", &SetLocal},         {"getlocal", &GetLocal},     {"getregistry", &GetRegistry}};

int Install(lua_State* L)
{
    CheckLibraryKinds(L);
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1))
        return 0;
    for (const Replacement& r : kReplacements) {
        lua_pushcfunction(L, r.function);
        lua_setfield(L, -2, r.name);
    }
    return 0;
}

} // namespace

void GuardDebugLibrary(lua_State* L)
{
    if (L)
        RunProtected(L, &Install, nullptr);
}

} // namespace kxbind
