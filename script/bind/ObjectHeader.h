#pragma once
// The payload of every object userdata the binding creates, and the test that tells such a userdata
// apart from any other: only userdata whose metatable the binding made (a class's, or a value's own) are objects.
// Which metatables those are is kept in the registry, out of every script's reach: a script may read and write a
// class's metatable, but nothing it puts there makes a table one of the binding's.

#include <lua.hpp>

#include <cstdint>

namespace kxbind::i {

class GenericClass;

// The serial number of the object that lives at an address scripts may still hold (the engine may destroy it first,
// and give the address to a new object), 0 when none does.
using LivenessFn = uint64_t (*)(const void*);

struct ObjectHeader {
    void* object;
    GenericClass* cls;
    uint8_t owned;
    uint8_t isConst;
    // Methods read again through the class's __index: a value read often enough gets its own method table.
    uint8_t methodReads = 0;
    // For classes whose objects the engine may destroy first: the object's serial when the value was made.
    uint64_t serial = 0;
    // A value that refers into such an object (a record it holds, handed out by reference): the owner's class,
    // address and serial, checked with the value's own.
    GenericClass* ownerCls = nullptr;
    void* ownerObject = nullptr;
    uint64_t ownerSerial = 0;
    // A value that refers into the object of a value Lua owns (whose environment this value holds, so this header
    // stays readable): that value's header, whose object is gone once its finaliser ran (even one a script called).
    const ObjectHeader* ownerValue = nullptr;
};

// The header of the bound object at index, or null for anything else (light userdata, foreign
// userdata, tables...). Leaves the stack as it was.
ObjectHeader* ToObjectHeader(lua_State* L, int index);
// Records the table on top of the stack as an object metatable: a class's (owner its class record) or one value's
// own (owner its header).
void RegisterObjectMetatable(lua_State* L, const void* owner);
// What the table at index is the object metatable of (a class record or a value's header), or null for any other
// value.
const void* ObjectMetatableOwner(lua_State* L, int index);
inline bool IsObjectMetatable(lua_State* L, int index) { return ObjectMetatableOwner(L, index) != nullptr; }
// The private environment table of an object userdata (its owner link).
bool IsObjectEnvironment(lua_State* L, int index);
// Whether the object userdata at index has such an environment (it refers into another value).
bool HasObjectEnvironment(lua_State* L, int index);
// Gives the object on top of the stack a private environment that holds the value at ownerIndex (an absolute or
// pseudo index), so that the owner lives at least as long as the object that refers into it; the object also
// takes the owner's liveness check, for when the engine frees what the owner refers to.
void AnchorTopToOwner(lua_State* L, int ownerIndex);

} // namespace kxbind::i
