#pragma once
// The class record of a bound type and what Lua does with the objects it holds: the key a type is filed under,
// the counts a script-made object holds, the deleter its collection runs and the liveness check of live classes.

#include "core/lifetime/LiveObject.h"
#include "core/lifetime/RefCountedObj.h"
#include "script/bind/ClassArgs.h"
#include "script/bind/GenericClass.h"
#include "script/bind/Host.h"
#include "script/bind/Trampoline.h"

#include <type_traits>

namespace kxbind::i {

template <typename T>
class ClassRecord;

// The key of a bound type: that of its class record type, const-qualification dropped.
template <typename T>
TypeKey ClassKey()
{
    static const TypeKey key = TypeKey::Of<ClassRecord<std::remove_cv_t<T>>>();
    return key;
}

template <typename T>
constexpr bool kCounted = std::is_base_of_v<kx::misc::CRefCountedObj, T>;

// Gives up what Lua (or a call's temporary) held of an object it made or was handed: one count of a counted
// object, the object itself otherwise.
template <typename T>
void DeleteObject(void* p)
{
    if constexpr (kCounted<T>)
        intrusive_ptr_release(static_cast<T*>(p));
    else if constexpr (std::is_base_of_v<CHost, T>)
        CHost::Destroy(static_cast<T*>(p));
    else if constexpr (std::is_destructible_v<T>)
        delete static_cast<T*>(p);
}

template <typename T>
void RetainObject(void* p)
{
    intrusive_ptr_add_ref(static_cast<T*>(p));
}

// An object the binding just made for Lua or for a call: a counted one starts with the count its maker holds.
template <typename T>
T* MadeForLua(T* p)
{
    if constexpr (kCounted<T>)
        if (p)
            intrusive_ptr_add_ref(p);
    return p;
}

template <typename T>
int DestroyOwnedObject(lua_State* L)
{
    return CollectObject(L, &DeleteObject<T>, ClassKey<T>());
}

// The serial of a live object given as the address of a T. The registry holds the base subobject's address,
// found by pointer arithmetic alone: the object may be gone.
template <typename T>
kx::misc::LiveSerial LiveObjectSerial(const void* object)
{
    return kx::misc::LiveSerialOf(static_cast<const T*>(object));
}

// How far the live base of a T lies from the T: pointer arithmetic on an aligned address where nothing is read.
template <typename T>
std::ptrdiff_t LiveBaseOffset()
{
    const auto* probe = reinterpret_cast<const T*>(uintptr_t{alignof(T)} << 12);
    return reinterpret_cast<const char*>(static_cast<const kx::misc::CLiveObject*>(probe)) -
           reinterpret_cast<const char*>(probe);
}

// Classes derived from CLiveObject are checked on every use by that base alone.
template <typename T>
class ClassRecord final : public GenericClass {
public:
    explicit ClassRecord(const char* name)
        : GenericClass(name, &Trampoline<&DestroyOwnedObject<T>, GuardOf::Finaliser>, ClassKey<T>())
    {
        if constexpr (std::is_base_of_v<kx::misc::CLiveObject, T>)
            SetLiveBase(&LiveObjectSerial<T>, LiveBaseOffset<T>());
        if constexpr (kCounted<T>)
            SetCounted(&RetainObject<T>);
        SetDeleter(&DeleteObject<T>);
    }
};

} // namespace kxbind::i
