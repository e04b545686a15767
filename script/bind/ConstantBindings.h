#pragma once
// Constants of a namespace or class: numbers (script/bind/Declarations.h), engine objects by pointer, and tables of
// integer constants.

#include "script/bind/ClassArgs.h"
#include "script/bind/ClassRecord.h"
#include "script/bind/Declarations.h"
#include "script/bind/Host.h"

#include <cstddef>
#include <type_traits>

namespace kxbind::i {

// One row of a constant list: registrations keep such lists in constexpr tables.
struct IntConstant {
    const char* name;
    int value;
};

// A constant holding an engine object, pushed by pointer (never owned by Lua).
template <typename T>
class ObjectConstant final : public GenericConstant {
public:
    ObjectConstant(const char* name, T* value) : GenericConstant(name, name), m_value(value) {}
    void Push(lua_State* L) const override
    {
        if (!PushObjectPointer(L, CHost::ForState(L), const_cast<std::remove_cv_t<T>*>(m_value), ClassKey<T>(),
                               std::is_const_v<T>))
            lua_pushnil(L);
    }

private:
    T* m_value;
};

template <typename V>
GenericConstant* DeclareConstant(const char* name, V value)
{
    if constexpr (std::is_pointer_v<V>)
        return CHost::Make<ObjectConstant<std::remove_pointer_t<V>>>(name, value);
    else
        return CHost::Make<NumberConstant<V>>(name, value);
}

template <size_t N>
void AddConstants(NamespaceDeclaration& ns, const IntConstant (&table)[N])
{
    for (const IntConstant& c : table)
        ns.AddConstant(DeclareConstant(c.name, c.value));
}

} // namespace kxbind::i
