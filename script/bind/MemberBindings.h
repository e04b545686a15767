/*
 * Turns a script's read or write of a named field into a C++ access on the object in the value's
 * header, either directly through a pointer to member or through a getter and setter function. A
 * read pushes one result on the Lua stack. A write first scores the Lua value with the parameter
 * traits, and only then extracts and stores it; one that cannot be done is reported through the
 * host and the C++ value stays untouched.
 */
#pragma once
// The member records of a class: a data member, and a property read and written through free functions.

#include "script/bind/ClassRecord.h"
#include "script/bind/Overloads.h"
#include "script/bind/ParamTraits.h"
#include "script/bind/ResultTraits.h"

#include <type_traits>

namespace kxbind::i {

// A data member. Basic fields are read as values; class-typed fields as a reference into the owner.
template <typename S, typename F>
class DataMember final : public GenericMember {
public:
    explicit DataMember(F S::*field) : m_field(field) {}
    int PerformIndexOperator(lua_State* L, ObjectHeader* h) override
    {
        CHost& host = CHost::ForState(L);
        F& value = static_cast<S*>(h->object)->*m_field;
        // A class-typed field is pushed by address, so script changes reach the owner. The cast
        // drops const only to fit the call; the flag carries it on: a plain field of a const
        // object is const too.
        if constexpr (std::is_class_v<F>)
            return PushObjectPointer(L, host, const_cast<std::remove_cv_t<F>*>(&value), ClassKey<F>(),
                                     h->isConst || std::is_const_v<F>);
        else
            return Ret<std::remove_cv_t<F>>::Push(L, host, value);
    }
    int PerformNewIndexOperator(lua_State* L, ObjectHeader* h, int valueIndex) override
    {
        CHost& host = CHost::ForState(L);
        // Decided at compile time, so the assignment below is never instantiated for a field that
        // cannot take it. A const char* field counts as const here, though the pointer itself
        // could be reseated.
        if constexpr (std::is_const_v<F> || (std::is_pointer_v<F> && std::is_const_v<std::remove_pointer_t<F>>)) {
            host.Error("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n");
        } else if constexpr (!std::is_copy_assignable_v<F>) {
            host.Error("MemberClass::PerformNewIndexOperator: left value has no assign operator.\n");
        } else {
            using P = std::conditional_t<std::is_class_v<F>, const F&, F>;
            if (Arg<P>::Match(L, valueIndex, true) >= kNoMatch) {
                host.Error("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n");
                return 0;
            }
            // Must outlive the assignment: the extracted reference may name a temporary built from
            // a Lua table.
            TemporariesScope scope(host);
            static_cast<S*>(h->object)->*m_field = Arg<P>::Extract(L, valueIndex);
        }
        return 0;
    }

private:
    F S::*m_field;
};

// A free property: a getter taking the object and an optional setter taking the object and a value.
template <typename H, typename A, typename R>
class FreeProperty final : public GenericMember {
public:
    using Getter = R (*)(H&);
    using Setter = void (*)(H&, A);
    FreeProperty(Getter getter, Setter setter) : m_getter(getter), m_setter(setter) {}
    int PerformIndexOperator(lua_State* L, ObjectHeader* h) override
    {
        // The getter runs for const objects too, as it takes a plain H&.
        return Ret<R>::Push(L, CHost::ForState(L), m_getter(*static_cast<H*>(h->object)));
    }
    // The write below tests isConst itself, after the setter: a const object's property without a
    // setter reports the missing setter.
    bool RefusesConstItself() const override { return true; }
    int PerformNewIndexOperator(lua_State* L, ObjectHeader* h, int valueIndex) override
    {
        CHost& host = CHost::ForState(L);
        if (!m_setter) {
            host.Error("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n");
        } else if (h->isConst) {
            host.Error("FreePropertyClass::PerformNewIndexOperator: can't change property at const object.\n");
        } else if (Arg<A>::Match(L, valueIndex, true) >= kNoMatch) {
            host.Error("FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters "
                       "are:\n%s",
                       DescribeArguments(L, valueIndex).c_str());
        } else {
            TemporariesScope scope(host);
            m_setter(*static_cast<H*>(h->object), Arg<A>::Extract(L, valueIndex));
        }
        return 0;
    }

private:
    Getter m_getter;
    Setter m_setter;
};

} // namespace kxbind::i
