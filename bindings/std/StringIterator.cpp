#include "bindings/std/StringIterator.h"

namespace kx::bindings {

using kxbind::i::AnchorTopToOwner;
using kxbind::i::FailCall;
using kxbind::i::IsObjectEnvironment;
using kxbind::i::ObjectHeader;
using kxbind::i::ToObjectHeader;

void CheckIterator(const IteratorCore& it, const void* data, size_t size)
{
    if (!it.owner || it.data != data || it.size != size)
        FailCall(kStaleIterator);
}

void CheckSameString(const IteratorCore& a, const IteratorCore& b)
{
    if (a.owner != b.owner)
        FailCall(kForeignIterators);
}

size_t MovedPosition(size_t pos, long long delta, size_t size)
{
    const long long moved = static_cast<long long>(pos) + delta;
    if (moved < 0 || moved > static_cast<long long>(size))
        FailCall(kIteratorRange);
    return static_cast<size_t>(moved);
}

void AnchorToReceiver(lua_State* L, const ObjectHeader* h, int results)
{
    if (results != 1 || !ToObjectHeader(L, -1))
        return;
    // Inside a method call the running closure's first upvalue is the object it was read from.
    const ObjectHeader* receiver = ToObjectHeader(L, lua_upvalueindex(1));
    if (receiver && receiver->object == h->object)
        AnchorTopToOwner(L, lua_upvalueindex(1));
}

void ShareAnchor(lua_State* L, int from, int results)
{
    if (results != 1 || !ToObjectHeader(L, -1))
        return;
    const int result = lua_gettop(L);
    lua_getfenv(L, from);
    if (IsObjectEnvironment(L, -1)) {
        // The owner itself, not the operand: stepping in a loop must not chain every step together.
        lua_rawgeti(L, -1, 1);
        if (!lua_isnil(L, -1)) {
            const int owner = lua_gettop(L);
            lua_pushvalue(L, result);
            AnchorTopToOwner(L, owner);
        }
    }
    lua_settop(L, result);
}

} // namespace kx::bindings
