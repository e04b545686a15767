#pragma once
// The memory of the methods last read through a bound class's metatable, and the own method tables of values read
// often (GenericClass::MetaOperatorIndex and the reads after it, script/bind/MethodReads.cpp).

#include "script/bind/ObjectHeader.h"

#include <lua.hpp>

#include <cstdint>

namespace kxbind {
class CHost;
}

namespace kxbind::i {

// The methods last read through one metatable, so that `obj.Add(i)` in a loop neither looks the method up nor makes
// a closure each time. A value's header and the method's name give a slot. The name is Lua's interned string, kept
// as a key of the class's sites table for good, so its address names it; the slot's closure lives in a weak table
// beside it (upvalue 2 of __index), so a closure the script let go is collected, its slot reads nil, and while it
// lives it holds its value, so no other value can have that header's address.
struct MethodReads {
    static constexpr int kSlots = 64;
    struct Entry {
        const void* header;
        const char* name;
    };
    Entry entries[kSlots];

    static int Slot(const void* header, const char* name)
    {
        const auto bits = reinterpret_cast<uintptr_t>(header) ^ (reinterpret_cast<uintptr_t>(name) >> 4);
        return static_cast<int>((bits >> 4 ^ bits >> 10) & (kSlots - 1));
    }
};

// A value whose methods have been read again this many times through its class's __index (a loop calling
// `obj.Add(i)`) gets a metatable of its own, whose __index is a table of its methods: Lua then finds a method by a
// table look-up without calling into C, which halves the cost of such a call. Values read a few times stay as
// small as a fresh one.
constexpr uint8_t kOwnMethodsAfter = 16;

// The object and string key of an __index/__newindex call; null after reporting anything else.
ObjectHeader* IndexedObject(CHost& host, lua_State* L, const char* who);

} // namespace kxbind::i
