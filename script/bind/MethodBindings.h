#pragma once
// The call records of a class and of a namespace: a member function, a free function taking the object first,
// a free function, an operator, and the constructors that make a new object for Lua.

#include "script/bind/ClassRecord.h"
#include "script/bind/Overloads.h"
#include "script/bind/ParamTraits.h"
#include "script/bind/ResultTraits.h"

#include <type_traits>
#include <utility>

namespace kxbind::i {

// A result that can refer into the object it came from.
template <typename R>
constexpr bool kRefersInto =
    (std::is_reference_v<R> ||
     std::is_pointer_v<R>)&&std::is_class_v<std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<R>>>>;

// Parameters that take exactly a Lua number (score 1) and nothing that needs the host or temporaries.
template <typename... A>
constexpr bool kNumbersOnly = ((kNumberKind<std::remove_cv_t<std::remove_reference_t<A>>> &&
                                (!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>)) &&
                               ...);

// The checks every direct body makes before its call, written once for all of them: at -O0 (the sanitizer build) a
// copy in each method's two bodies was the largest part of a binding unit's code; where the compiler optimises they
// are inlined, as they sit on the path of every such call.
#if defined(__OPTIMIZE__)
#define KXBIND_DIRECT_PATH [[gnu::always_inline]] inline
#else
#define KXBIND_DIRECT_PATH inline
#endif

// Exactly n arguments, each a number: the arguments that score 1 for number parameters, and no others.
KXBIND_DIRECT_PATH bool NumbersExactly(lua_State* L, int n)
{
    if (lua_gettop(L) != n)
        return false;
    for (int i = 1; i <= n; ++i)
        if (lua_type(L, i) != LUA_TNUMBER)
            return false;
    return true;
}

// The check of a value of the class that declared the method, which the closure's value is when the method was found
// in its own class: that class's serial reader (null for a class without one), known to the body, with no call
// through the value's class.
KXBIND_DIRECT_PATH bool OwnClassAlive(MethodBinding& binding, LivenessFn ownSerial)
{
    const ObjectHeader& h = *binding.header;
    if (ownSerial)
        return GenericClass::LiveSince(h, binding.seenAt, [&] { return ownSerial(h.object); });
    return h.object && GenericClass::OwnerAlive(h);
}

// The object a direct body calls on, and the site of its method, or null where the general body must take the call
// (and make its reports): other arguments than count numbers, a value of another class than the one the site was
// found for, an object gone, a const value for a method that is not.
KXBIND_DIRECT_PATH void* DirectObject(lua_State* L, int count, bool constMethod, bool ownClass, LivenessFn ownSerial,
                                      const MethodSite*& site)
{
    auto* binding = static_cast<MethodBinding*>(lua_touserdata(L, lua_upvalueindex(2)));
    if (!NumbersExactly(L, count)) [[unlikely]]
        return nullptr;
    // Read once the Lua calls are done: fewer registers kept across them.
    const ObjectHeader* real = binding->header;
    site = binding->site;
    if (real->cls != site->origin ||
        !(ownClass ? OwnClassAlive(*binding, ownSerial) : real->cls->IsAliveSince(*real, binding->seenAt)) ||
        (!constMethod && real->isConst)) [[unlikely]]
        return nullptr;
    return ownClass || site->depth == 0 ? real->object : site->Convert(real->object);
}

// A member function of C (or of a base of C) called on the object. A are the parameter kinds; the function takes
// what each stands for.
template <typename C, bool ConstMethod, typename R, typename Base, typename... A>
class MemberMethod final : public GenericMethod {
public:
    using Fn = std::conditional_t<ConstMethod, R (Base::*)(DeclaredType<A>...) const, R (Base::*)(DeclaredType<A>...)>;
    MemberMethod(const char* name, Fn fn, GenericMethodPolicy* policy, bool selfFirst = false)
        : GenericMethod(name, ConstMethod, &MatchArguments<A...>, &GetArgumentsSignature<A...>, policy, selfFirst),
          m_fn(fn)
    {
        SetReturnsReference(kRefersInto<R>);
        if constexpr (kNumbersOnly<A...> && !kRefersInto<R>)
            SetDirectBody(&Trampoline<&MemberMethod::DirectBody<false>>, &Trampoline<&MemberMethod::DirectBody<true>>,
                          ClassKey<C>(), OwnSerial());
    }
    int PerformCall(CHost& host, lua_State* L, ObjectHeader* h) override
    {
        C* self = static_cast<C*>(h->object);
        return InvokeAndPush<R, A...>(
            host, L, 1, [&](auto&&... a) -> R { return (self->*m_fn)(std::forward<decltype(a)>(a)...); },
            std::index_sequence_for<A...>{});
    }

private:
    static constexpr LivenessFn OwnSerial()
    {
        if constexpr (std::is_base_of_v<kx::misc::CLiveObject, C>)
            return &LiveObjectSerial<C>;
        else
            return nullptr;
    }

    // Argument i, a number, converted for the parameter P as the general body would.
    template <typename P>
    static auto InPlace(lua_State* L, int i)
    {
        return Arg<P>::FromNumber(L, i, lua_tonumber(L, i));
    }

    // What the general body would do after scoring this lone overload 1, without the look-ups on the way: the
    // object's liveness and constness read from its header, the numbers converted in place. Number arguments
    // make no temporaries.
    template <bool OwnClass>
    static int DirectBody(lua_State* L)
    {
        const MethodSite* site = nullptr;
        C* self = static_cast<C*>(DirectObject(L, sizeof...(A), ConstMethod, OwnClass, OwnSerial(), site));
        if (!self) [[unlikely]]
            return LuaMethodCallProxieFunction(L);
        const Fn fn = static_cast<const MemberMethod*>(site->run[0])->m_fn;
        return [&]<size_t... I>(std::index_sequence<I...>)->int
        {
            if constexpr (std::is_void_v<R>) {
                (self->*fn)(InPlace<A>(L, 1 + static_cast<int>(I))...);
                return 0;
            } else if constexpr (requires(R r) { Ret<R>::Push(L, r); }) {
                return Ret<R>::Push(L, (self->*fn)(InPlace<A>(L, 1 + static_cast<int>(I))...));
            } else {
                return Ret<R>::Push(L, CHost::ForState(L), (self->*fn)(InPlace<A>(L, 1 + static_cast<int>(I))...));
            }
        }
        (std::index_sequence_for<A...>{});
    }

    Fn m_fn;
};

// A free function whose first parameter is the object.
template <typename C, bool ConstMethod, typename R, typename Self, typename... A>
class FunctionMethod final : public GenericMethod {
public:
    using Fn = R (*)(Self, A...);
    FunctionMethod(const char* name, Fn fn, GenericMethodPolicy* policy)
        : GenericMethod(name, ConstMethod, &MatchArguments<A...>, &GetArgumentsSignature<A...>, policy), m_fn(fn)
    {
        SetReturnsReference(kRefersInto<R>);
    }
    int PerformCall(CHost& host, lua_State* L, ObjectHeader* h) override
    {
        C* self = static_cast<C*>(h->object);
        return InvokeAndPush<R, A...>(
            host, L, 1,
            [&](auto&&... a) -> R {
                if constexpr (std::is_pointer_v<Self>)
                    return m_fn(self, std::forward<decltype(a)>(a)...);
                else
                    return m_fn(*self, std::forward<decltype(a)>(a)...);
            },
            std::index_sequence_for<A...>{});
    }

private:
    Fn m_fn;
};

template <typename R, typename... A>
class FunctionClass final : public GenericFunction {
public:
    using Fn = R (*)(A...);
    FunctionClass(const char* name, Fn fn, GenericMethodPolicy* policy)
        : GenericFunction(name, &MatchArguments<A...>, &GetArgumentsSignature<A...>, policy), m_fn(fn)
    {
    }
    int PerformCall(CHost& host, lua_State* L) override
    {
        return InvokeAndPush<R, A...>(
            host, L, 1, [&](auto&&... a) -> R { return m_fn(std::forward<decltype(a)>(a)...); },
            std::index_sequence_for<A...>{});
    }

private:
    Fn m_fn;
};

// An operator given as a free function of its operands in stack order (one operand for "__unm",
// "__tostring"); either operand may be the object, so "2 + v" works.
template <typename R, typename... A>
class OperatorFunction final : public GenericMethod {
public:
    using Fn = R (*)(A...);
    OperatorFunction(int number, bool isConst, Fn fn)
        : GenericMethod(OperatorName(number), isConst, &MatchArguments<A...>, &GetArgumentsSignature<A...>, nullptr),
          m_fn(fn)
    {
    }
    int PerformCall(CHost& host, lua_State* L, ObjectHeader*) override
    {
        return InvokeAndPush<R, A...>(
            host, L, 1, [&](auto&&... a) -> R { return m_fn(std::forward<decltype(a)>(a)...); },
            std::index_sequence_for<A...>{});
    }

private:
    Fn m_fn;
};

template <typename T, typename... A>
void* CreateObject(CHost& host, lua_State* L, int first)
{
    void* made = nullptr;
    InvokeAndPush<void, A...>(
        host, L, first, [&](auto&&... a) { made = MadeForLua(new T(std::forward<decltype(a)>(a)...)); },
        std::index_sequence_for<A...>{});
    return made;
}

// A constructor given as a function returning a new T (for records whose engine constructor takes
// its values in another order, or that have none).
template <auto Make, typename... A>
void* CreateThrough(CHost& host, lua_State* L, int first)
{
    void* made = nullptr;
    InvokeAndPush<void, A...>(
        host, L, first, [&](auto&&... a) { made = MadeForLua(Make(std::forward<decltype(a)>(a)...)); },
        std::index_sequence_for<A...>{});
    return made;
}

} // namespace kxbind::i
