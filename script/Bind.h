#pragma once
// The thin templates of the binding: one trait per parameter kind (score, extraction, type name), one
// per result kind (push), one variadic adapter per family, and the declaration builder that
// registration files use. Class logic lives in the non-template core (ClassArgs, GenericClass).

#include "core/lifetime/LiveObject.h"
#include "core/lifetime/RefCountedObj.h"
#include "script/ClassArgs.h"
#include "script/EnumRange.h"
#include "script/GenericClass.h"
#include "script/Guard.h"
#include "script/Host.h"
#include "script/Overloads.h"

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace kxbind::i {

template <typename T>
class CCl;

// The key of a bound type: that of its class record type, const-qualification dropped.
template <typename T>
TypeKey ClassKey()
{
    static const TypeKey key = TypeKey::Of<CCl<std::remove_cv_t<T>>>();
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
    return CollectObject(L, &DeleteObject<T>);
}

// The serial of a live object given as the address of a T. The registry holds the base subobject's address,
// found by pointer arithmetic alone: the object may be gone.
template <typename T>
kx::misc::LiveSerial LiveObjectSerial(const void* object)
{
    return kx::misc::LiveSerialOf(static_cast<const T*>(object));
}

// Classes derived from CLiveObject are checked on every use by that base alone.
template <typename T>
class CCl final : public GenericClass {
public:
    explicit CCl(const char* name) : GenericClass(name, &Trampoline<&DestroyOwnedObject<T>>, ClassKey<T>())
    {
        if constexpr (std::is_base_of_v<kx::misc::CLiveObject, T>)
            SetLiveness(&LiveObjectSerial<T>);
        if constexpr (kCounted<T>)
            SetCounted(&RetainObject<T>);
    }
};

template <typename E>
SmallString EnumTypeName(CHost&)
{
    return SmallString(std::string_view("enum " + TypeKey::Of<E>().Name()));
}

// ---- parameters ------------------------------------------------------------------------------

template <typename P, typename = void>
struct Arg; // a class type by value (the primary case is below, after the specialisations)

template <typename N>
struct NumberArg {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchNumberParam(L, i); }
    static N Extract(lua_State* L, int i) { return FromNumber(ExtractNumber(L, i)); }
    static N FromNumber(lua_Number n)
    {
        if constexpr (std::is_floating_point_v<N>)
            return static_cast<N>(n);
        else
            // Integers go through 64 bits and keep the low bits: -1 reads 4294967295 for unsigned.
            return static_cast<N>(static_cast<uint64_t>(NumberToInteger(n)));
    }
};

#define KXBIND_NUMBER_ARG(type, text)                                                                                  \
    template <>                                                                                                        \
    struct Arg<type> : NumberArg<type> {                                                                               \
        static SmallString Name(CHost&) { return SmallString(text); }                                                  \
    };
KXBIND_NUMBER_ARG(int, "int")
KXBIND_NUMBER_ARG(unsigned, "unsigned")
KXBIND_NUMBER_ARG(short, "short")
KXBIND_NUMBER_ARG(unsigned short, "unsigned short")
KXBIND_NUMBER_ARG(char, "char")
KXBIND_NUMBER_ARG(unsigned char, "unsigned char")
KXBIND_NUMBER_ARG(long, "long")
KXBIND_NUMBER_ARG(unsigned long, "unsigned long")
KXBIND_NUMBER_ARG(long long, "long long")
KXBIND_NUMBER_ARG(float, "float")
KXBIND_NUMBER_ARG(double, "double")
#undef KXBIND_NUMBER_ARG

template <typename E>
struct Arg<E, std::enable_if_t<std::is_enum_v<E>>> {
    static uint32_t Match(lua_State* L, int i, bool)
    {
        const uint32_t score = MatchNumberParam(L, i);
        return score < kNoMatch && EnumTakes<E>(ExtractNumber(L, i)) ? score : kNoMatch;
    }
    static E Extract(lua_State* L, int i) { return static_cast<E>(ExtractInteger(L, i)); }
    static SmallString Name(CHost& host) { return EnumTypeName<E>(host); }
};

template <>
struct Arg<bool> {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchBoolParam(L, i); }
    static bool Extract(lua_State* L, int i) { return ExtractBool(L, i); }
    static SmallString Name(CHost&) { return SmallString("bool"); }
};

template <>
struct Arg<const char*> {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchNarrowTextParam(L, i); }
    static const char* Extract(lua_State* L, int i) { return ExtractNarrowText(L, i); }
    static SmallString Name(CHost&) { return SmallString("const char*"); }
};

// Wide text is UTF-16; signature texts keep the name scripts have always seen.
template <>
struct Arg<const char16_t*> {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchWideTextParam(L, i); }
    static const char16_t* Extract(lua_State* L, int i) { return ExtractWideText(L, i); }
    static SmallString Name(CHost&) { return SmallString("const wchar_t*"); }
};

template <typename T, bool IsConst, const char* Prefix, const char* Suffix>
struct ClassRefArg {
    static uint32_t Match(lua_State* L, int i, bool allow)
    {
        return MatchClassParam(L, i, allow, ClassKey<T>(), IsConst);
    }
    static T& Extract(lua_State* L, int i)
    {
        return *static_cast<T*>(ExtractClassParam(L, i, ClassKey<T>(), IsConst, &DeleteObject<T>));
    }
    static SmallString Name(CHost& host) { return ClassParameterTypeName(host, ClassKey<T>(), Prefix, Suffix); }
};

inline constexpr char kNoText[] = "";
inline constexpr char kConstText[] = "const ";
inline constexpr char kRefText[] = "&";
inline constexpr char kPtrText[] = "*";

template <typename T>
struct Arg<T&, std::enable_if_t<std::is_class_v<T> && !std::is_const_v<T>>> : ClassRefArg<T, false, kNoText, kRefText> {
};
template <typename T>
struct Arg<const T&, std::enable_if_t<std::is_class_v<T>>> : ClassRefArg<T, true, kConstText, kRefText> {
};
template <typename T>
struct Arg<T, std::enable_if_t<std::is_class_v<T>>> : ClassRefArg<T, false, kNoText, kNoText> {
};
// Scalars taken by const reference behave as by value.
template <typename T>
struct Arg<const T&, std::enable_if_t<!std::is_class_v<T>>> : Arg<T> {
};

template <typename T, bool IsConst, const char* Prefix>
struct ClassPtrArg {
    static uint32_t Match(lua_State* L, int i, bool allow)
    {
        return MatchPointerParam(L, i, allow, ClassKey<T>(), IsConst);
    }
    static T* Extract(lua_State* L, int i)
    {
        if (lua_type(L, i) == LUA_TNIL)
            return nullptr;
        return static_cast<T*>(ExtractClassParam(L, i, ClassKey<T>(), IsConst, &DeleteObject<T>, true));
    }
    static SmallString Name(CHost& host) { return ClassParameterTypeName(host, ClassKey<T>(), Prefix, kPtrText); }
};

template <typename T>
struct Arg<T*, std::enable_if_t<std::is_class_v<T> && !std::is_const_v<T>>> : ClassPtrArg<T, false, kNoText> {
};
template <typename T>
struct Arg<const T*, std::enable_if_t<std::is_class_v<T>>> : ClassPtrArg<T, true, kConstText> {
};

inline bool MultiplyScore(uint32_t& product, uint32_t score)
{
    if (score >= kNoMatch || static_cast<uint64_t>(product) * score >= kNoMatch)
        return false;
    product *= score;
    return true;
}

template <typename... A>
uint32_t MatchArguments(lua_State* L, int first, int minimum, bool allow)
{
    constexpr int n = static_cast<int>(sizeof...(A));
    if constexpr (n == 0) {
        return MatchNoArguments(L, first, minimum, allow);
    } else {
        if (!ArgumentCountFits(L, first, minimum, n))
            return kNoMatch;
        uint32_t product = 1;
        int index = first;
        bool fits = true;
        // Stops at the first argument that pushes the product to "no match".
        ((fits = fits && MultiplyScore(product, Arg<A>::Match(L, index++, allow))), ...);
        return fits ? product : kNoMatch;
    }
}

template <typename... A>
SmallString GetArgumentsSignature(CHost& host)
{
    std::string text;
    ((text += (text.empty() ? "" : ", "), text += Arg<A>::Name(host).View()), ...);
    return SmallString(std::string_view(text));
}

// ---- results ---------------------------------------------------------------------------------

template <typename R, typename = void>
struct Ret {
    // A class returned by value: an owned heap copy.
    static int Push(lua_State* L, CHost& host, R&& value)
    {
        using T = std::remove_cv_t<R>;
        GenericClass* cls = FindClassForCopy(host, ClassKey<T>());
        if (!cls) {
            // nil in its place: the values after it keep theirs.
            lua_pushnil(L);
            return 1;
        }
        return PushOwnedCopy(L, cls, MadeForLua(new T(std::forward<R>(value))), std::is_const_v<R>);
    }
};

// Results that need no host also push without one.
template <>
struct Ret<bool> {
    static int Push(lua_State* L, bool v)
    {
        lua_pushboolean(L, v);
        return 1;
    }
    static int Push(lua_State* L, CHost&, bool v) { return Push(L, v); }
};

template <typename N>
struct Ret<N, std::enable_if_t<std::is_arithmetic_v<N> || std::is_enum_v<N>>> {
    static int Push(lua_State* L, N v)
    {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return 1;
    }
    static int Push(lua_State* L, CHost&, N v) { return Push(L, v); }
};

template <>
struct Ret<const char*> {
    static int Push(lua_State* L, CHost&, const char* v)
    {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
        return 1;
    }
};

template <>
struct Ret<const char16_t*> {
    static int Push(lua_State* L, CHost&, const char16_t* v)
    {
        PushWideText(L, v);
        return 1;
    }
};

template <typename T>
struct Ret<T*, std::enable_if_t<std::is_class_v<T>>> {
    static int Push(lua_State* L, CHost& host, T* v)
    {
        return PushObjectPointer(L, host, const_cast<std::remove_cv_t<T>*>(v), ClassKey<T>(), std::is_const_v<T>);
    }
};

template <typename T>
struct Ret<T&, std::enable_if_t<std::is_class_v<T>>> {
    static int Push(lua_State* L, CHost& host, T& v)
    {
        return PushObjectPointer(L, host, const_cast<std::remove_cv_t<T>*>(&v), ClassKey<T>(), std::is_const_v<T>);
    }
};

template <typename T>
struct Ret<T&, std::enable_if_t<!std::is_class_v<T>>> {
    static int Push(lua_State* L, CHost& host, T& v) { return Ret<std::remove_cv_t<T>>::Push(L, host, v); }
};

// Extracts the arguments from first on, calls f and pushes its result.
template <typename R, typename... A, typename F, size_t... I>
int InvokeAndPush(CHost& host, lua_State* L, int first, F&& f, std::index_sequence<I...>)
{
    if constexpr (std::is_void_v<R>) {
        f(Arg<A>::Extract(L, first + static_cast<int>(I))...);
        return 0;
    } else {
        return Ret<R>::Push(L, host, f(Arg<A>::Extract(L, first + static_cast<int>(I))...));
    }
}

// ---- adapters --------------------------------------------------------------------------------

// A result that can refer into the object it came from.
template <typename R>
constexpr bool kRefersInto =
    (std::is_reference_v<R> ||
     std::is_pointer_v<R>)&&std::is_class_v<std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<R>>>>;

// Parameters that take exactly a Lua number (score 1) and nothing that needs the host or temporaries.
template <typename... A>
constexpr bool kNumbersOnly = ((std::is_arithmetic_v<std::remove_cv_t<std::remove_reference_t<A>>> &&
                                !std::is_same_v<std::remove_cv_t<std::remove_reference_t<A>>, bool> &&
                                (!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>)) &&
                               ...);

// Exactly n arguments, each a number: the arguments that score 1 for number parameters, and no others.
template <int N>
bool NumbersExactly(lua_State* L)
{
    if (lua_gettop(L) != N)
        return false;
    for (int i = 1; i <= N; ++i)
        if (lua_type(L, i) != LUA_TNUMBER)
            return false;
    return true;
}

// A member function of C (or of a base of C) called on the object.
template <typename C, bool ConstMethod, typename R, typename Base, typename... A>
class MC final : public GenericMethod {
public:
    using Fn = std::conditional_t<ConstMethod, R (Base::*)(A...) const, R (Base::*)(A...)>;
    MC(const char* name, Fn fn, GenericMethodPolicy* policy, bool selfFirst = false)
        : GenericMethod(name, ConstMethod, &MatchArguments<A...>, &GetArgumentsSignature<A...>, policy, selfFirst),
          m_fn(fn)
    {
        SetReturnsReference(kRefersInto<R>);
        if constexpr (kNumbersOnly<A...> && !kRefersInto<R>)
            SetDirectBody(&Trampoline<&MC::DirectBody>);
    }
    int PerformCall(CHost& host, lua_State* L, ObjectHeader* h) override
    {
        C* self = static_cast<C*>(h->object);
        return InvokeAndPush<R, A...>(
            host, L, 1, [&](auto&&... a) -> R { return (self->*m_fn)(std::forward<decltype(a)>(a)...); },
            std::index_sequence_for<A...>{});
    }

private:
    // What the general body would do after scoring this lone overload 1, without the look-ups on the way: the
    // object's liveness and constness read from its header, the numbers converted in place. Number arguments
    // make no temporaries.
    static int DirectBody(lua_State* L)
    {
        const auto* site = static_cast<const MethodSite*>(lua_touserdata(L, lua_upvalueindex(2)));
        const auto* real = static_cast<const ObjectHeader*>(lua_touserdata(L, lua_upvalueindex(1)));
        // The arguments first: their look-ups overlap the loads of the header.
        if (!NumbersExactly<sizeof...(A)>(L) || !real->cls->IsAlive(*real) || (!ConstMethod && real->isConst))
            [[unlikely]]
            return LuaMethodCallProxieFunction(L);
        C* self = static_cast<C*>(site->depth == 0 ? real->object : site->Convert(real->object));
        const Fn fn = static_cast<const MC*>(site->run[0])->m_fn;
        return [&]<size_t... I>(std::index_sequence<I...>)->int
        {
            if constexpr (std::is_void_v<R>) {
                (self->*fn)(Arg<A>::FromNumber(lua_tonumber(L, 1 + static_cast<int>(I)))...);
                return 0;
            } else if constexpr (requires(R r) { Ret<R>::Push(L, r); }) {
                return Ret<R>::Push(L, (self->*fn)(Arg<A>::FromNumber(lua_tonumber(L, 1 + static_cast<int>(I)))...));
            } else {
                return Ret<R>::Push(L, CHost::ForState(L),
                                    (self->*fn)(Arg<A>::FromNumber(lua_tonumber(L, 1 + static_cast<int>(I)))...));
            }
        }
        (std::index_sequence_for<A...>{});
    }

    Fn m_fn;
};

// A free function whose first parameter is the object.
template <typename C, bool ConstMethod, typename R, typename Self, typename... A>
class GMC final : public GenericMethod {
public:
    using Fn = R (*)(Self, A...);
    GMC(const char* name, Fn fn, GenericMethodPolicy* policy)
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
class BOG final : public GenericMethod {
public:
    using Fn = R (*)(A...);
    BOG(int number, bool isConst, Fn fn)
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

// A data member. Basic fields are read as values; class-typed fields as a reference into the owner.
template <typename S, typename F>
class MbC final : public GenericMember {
public:
    explicit MbC(F S::*field) : m_field(field) {}
    int PerformIndexOperator(lua_State* L, ObjectHeader* h) override
    {
        CHost& host = CHost::ForState(L);
        F& value = static_cast<S*>(h->object)->*m_field;
        if constexpr (std::is_class_v<F>)
            return PushObjectPointer(L, host, const_cast<std::remove_cv_t<F>*>(&value), ClassKey<F>(),
                                     h->isConst || std::is_const_v<F>);
        else
            return Ret<std::remove_cv_t<F>>::Push(L, host, value);
    }
    int PerformNewIndexOperator(lua_State* L, ObjectHeader* h, int valueIndex) override
    {
        CHost& host = CHost::ForState(L);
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
class FPC final : public GenericMember {
public:
    using Getter = R (*)(H&);
    using Setter = void (*)(H&, A);
    FPC(Getter getter, Setter setter) : m_getter(getter), m_setter(setter) {}
    int PerformIndexOperator(lua_State* L, ObjectHeader* h) override
    {
        return Ret<R>::Push(L, CHost::ForState(L), m_getter(*static_cast<H*>(h->object)));
    }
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

// ---- declarations ----------------------------------------------------------------------------

// One row of a constant list: registrations keep such lists in constexpr tables.
struct IntConstant {
    const char* name;
    int value;
};

template <typename T>
class ClassDeclaration {
public:
    // Places the class record in the current declaration host's arena.
    explicit ClassDeclaration(const char* name) : m_cls(CHost::Make<CCl<T>>(name)) {}

    CCl<T>* Get() const { return m_cls; }
    operator GenericClass*() const { return m_cls; }

    template <typename... A>
    ClassDeclaration& Ctor(GenericMethodPolicy* policy = nullptr, bool isExplicit = false)
    {
        if (auto* c = CHost::Make<ConstructorRecord>(ClassKey<T>(), &MatchArguments<A...>, &GetArgumentsSignature<A...>,
                                                     &CreateObject<T, A...>, Policy(policy), isExplicit,
                                                     static_cast<uint32_t>(sizeof...(A))))
            m_cls->AddConstructor(c);
        return *this;
    }

    // A constructor through a function returning a new T; one parameter and not explicit makes it converting.
    template <auto Make>
    ClassDeclaration& Factory(GenericMethodPolicy* policy = nullptr, bool isExplicit = false)
    {
        return FactoryOf<Make>(Make, policy, isExplicit);
    }

    template <typename R, typename B, typename... A>
    ClassDeclaration& Method(const char* name, R (B::*fn)(A...), GenericMethodPolicy* policy = nullptr)
    {
        static_assert(std::is_base_of_v<B, T>);
        m_cls->AddMethod(name, CHost::Make<MC<T, false, R, B, A...>>(name, fn, Policy(policy)));
        return *this;
    }

    template <typename R, typename B, typename... A>
    ClassDeclaration& Method(const char* name, R (B::*fn)(A...) const, GenericMethodPolicy* policy = nullptr)
    {
        static_assert(std::is_base_of_v<B, T>);
        m_cls->AddMethod(name, CHost::Make<MC<T, true, R, B, A...>>(name, fn, Policy(policy)));
        return *this;
    }

    // A free function taking the object first (by reference or pointer; const decides the method's constness).
    template <typename R, typename Self, typename... A>
    ClassDeclaration& Function(const char* name, R (*fn)(Self, A...), GenericMethodPolicy* policy = nullptr)
    {
        constexpr bool isConst = std::is_const_v<std::remove_pointer_t<std::remove_reference_t<Self>>>;
        m_cls->AddMethod(name, CHost::Make<GMC<T, isConst, R, Self, A...>>(name, fn, Policy(policy)));
        return *this;
    }

    // For a class that cannot derive from CLiveObject (whose classes need no call): its own serial look-up.
    ClassDeclaration& Liveness(GenericClass::LivenessFn alive)
    {
        m_cls->SetLiveness(alive);
        return *this;
    }

    template <typename B>
    ClassDeclaration& Base()
    {
        static_assert(std::is_base_of_v<B, T>);
        m_cls->AddUpCast(CHost::Make<ClassInheritanceConvertAdapter>(
            ClassKey<B>(), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); },
            [](void* p) -> void* {
                if constexpr (std::is_polymorphic_v<B>)
                    return dynamic_cast<T*>(static_cast<B*>(p));
                else
                    return static_cast<T*>(static_cast<B*>(p));
            }));
        return *this;
    }

    template <typename Target>
    ClassDeclaration& UpCast(void* (*up)(void*))
    {
        m_cls->AddUpCast(CHost::Make<ClassUpCastConvertAdapter>(ClassKey<Target>(), up));
        return *this;
    }

    template <typename V>
    ClassDeclaration& Constant(const char* name, V value)
    {
        m_cls->AddConstant(name, CHost::Make<CCt<V>>(name, value));
        return *this;
    }

    template <size_t N>
    ClassDeclaration& Constants(const IntConstant (&table)[N])
    {
        for (const IntConstant& c : table)
            Constant(c.name, c.value);
        return *this;
    }

    template <typename F>
    ClassDeclaration& Member(const char* name, F T::*field)
    {
        m_cls->AddMember(name, CHost::Make<MbC<T, F>>(field));
        return *this;
    }

    // A readable (and, with a setter, writable) property through free functions of the object.
    template <typename R, typename A = R>
    ClassDeclaration& Property(const char* name, R (*getter)(std::remove_cv_t<T>&), void (*setter)(T&, A) = nullptr)
    {
        m_cls->AddMember(name, CHost::Make<FPC<T, A, R>>(getter, setter));
        return *this;
    }

    // An operator bound to a member function: the object is Lua argument 1, the other operand argument 2.
    template <typename R, typename B, typename... A>
    ClassDeclaration& MethodOperator(int number, R (B::*fn)(A...) const)
    {
        static_assert(sizeof...(A) <= 1);
        m_cls->AddOperator(number, CHost::Make<MC<T, true, R, B, A...>>(OperatorName(number), fn, nullptr, true));
        return *this;
    }

    // An operator as a free function of its operands in stack order.
    template <typename R, typename... A>
    ClassDeclaration& Operator(int number, R (*fn)(A...))
    {
        constexpr bool isConst = ((!std::is_same_v<std::remove_cv_t<std::remove_reference_t<A>>, T> ||
                                   std::is_const_v<std::remove_reference_t<A>> || !std::is_reference_v<A>)&&...);
        m_cls->AddOperator(number, CHost::Make<BOG<R, A...>>(number, isConst, fn));
        return *this;
    }

private:
    template <auto Make, typename R, typename... A>
    ClassDeclaration& FactoryOf(R* (*)(A...), GenericMethodPolicy* policy, bool isExplicit)
    {
        static_assert(std::is_same_v<R, T>);
        if (auto* c = CHost::Make<ConstructorRecord>(ClassKey<T>(), &MatchArguments<A...>, &GetArgumentsSignature<A...>,
                                                     &CreateThrough<Make, A...>, Policy(policy), isExplicit,
                                                     static_cast<uint32_t>(sizeof...(A))))
            m_cls->AddConstructor(c);
        return *this;
    }
    static GenericMethodPolicy* Policy(GenericMethodPolicy* policy)
    {
        return policy && !policy->IsEmpty() ? policy : nullptr;
    }
    CCl<T>* m_cls;
};

template <typename R, typename... A>
GenericFunction* DeclareFunction(const char* name, R (*fn)(A...), GenericMethodPolicy* policy = nullptr)
{
    return CHost::Make<FunctionClass<R, A...>>(name, fn, policy);
}

// A constant holding an engine object, pushed by pointer (never owned by Lua).
template <typename T>
class CCtPointer final : public GenericConstant {
public:
    CCtPointer(const char* name, T* value) : GenericConstant(name, name), m_value(value) {}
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
        return CHost::Make<CCtPointer<std::remove_pointer_t<V>>>(name, value);
    else
        return CHost::Make<CCt<V>>(name, value);
}

inline GenericMethodPolicy* Adopt(int index) { return CHost::Make<AdoptPolicy>(index); }

// Several policies on one call, run in the order given; the chain owns them.
class PolicyChain final : public GenericMethodPolicy {
public:
    PolicyChain(std::initializer_list<GenericMethodPolicy*> policies)
    {
        for (GenericMethodPolicy* p : policies)
            if (p)
                m_list.push_back(p);
    }
    ~PolicyChain() override
    {
        for (GenericMethodPolicy* p : m_list)
            p->~GenericMethodPolicy();
    }
};

inline GenericMethodPolicy* Policies(std::initializer_list<GenericMethodPolicy*> policies)
{
    return CHost::Make<PolicyChain>(policies);
}

// The class of an intrusive pointer to T ("...PtrT"): usable wherever T is expected, built from a T
// (which the engine then owns through the reference), with "get" and "swap".
template <typename Ptr>
ClassDeclaration<Ptr> DeclarePointerClass(const char* name)
{
    using T = typename Ptr::element_type;
    ClassDeclaration<Ptr> cls(name);
    cls.Get()->SetHolder();
    cls.template UpCast<T>([](void* p) -> void* { return static_cast<Ptr*>(p)->get(); })
        .template Ctor<T*>(Adopt(1))
        .Function(
            "get", +[](const Ptr& p) -> T* { return p.get(); })
        .Function(
            "swap", +[](Ptr& a, Ptr& b) { a.swap(b); });
    return cls;
}

// std::pair<A, B> with a default constructor and the members "first" and "second".
template <typename A, typename B>
ClassDeclaration<std::pair<A, B>> DeclarePairClass(const char* name)
{
    ClassDeclaration<std::pair<A, B>> cls(name);
    cls.template Ctor<>().Member("first", &std::pair<A, B>::first).Member("second", &std::pair<A, B>::second);
    return cls;
}

template <size_t N>
void AddConstants(NamespaceDeclaration& ns, const IntConstant (&table)[N])
{
    for (const IntConstant& c : table)
        ns.AddConstant(DeclareConstant(c.name, c.value));
}

// Get at the end of the list is refused: the call yields nothing.
inline void RefuseAtEnd(bool atEnd)
{
    if (atEnd) {
        if (CHost* host = CHost::GetCurrentHost())
            host->Error("Get: the iterator is at the end of its list.\n");
        throw CallAborted{};
    }
}

// What "Get" gives: a reference into the list (const for a const iterator object), or a copy for iterators
// that hand out values of their own.
template <typename It, bool Const>
using IteratorResult = std::conditional_t<std::is_reference_v<decltype(std::declval<It&>().Get())> && Const,
                                          const std::remove_reference_t<decltype(std::declval<It&>().Get())>&,
                                          decltype(std::declval<It&>().Get())>;

template <typename Element, typename It>
Element IteratorElement(It& it)
{
    RefuseAtEnd(it.IsEnd());
    return it.Get();
}

// The iterator of a list (CGenericIterator): "Get" const and not, "Next", "IsEnd". Scripts get
// iterators from methods only, so there is no constructor.
template <typename It>
ClassDeclaration<It> DeclareIteratorClass(const It&, const char* name)
{
    using Constant = IteratorResult<const It, true>;
    using Element = IteratorResult<It, false>;
    ClassDeclaration<It> cls(name);
    cls.Function(
           "Get", +[](const It& it) -> Constant { return IteratorElement<Constant>(it); })
        .Function(
            "Get", +[](It& it) -> Element { return IteratorElement<Element>(it); })
        .Method("Next", &It::Next)
        .Method("IsEnd", &It::IsEnd);
    return cls;
}

// The iterator of a constant list (CConstGenericIterator): "Next", "Get" const, "IsEnd".
template <typename It>
ClassDeclaration<It> DeclareConstIteratorClass(const It&, const char* name)
{
    using Constant = IteratorResult<const It, true>;
    ClassDeclaration<It> cls(name);
    cls.Method("Next", &It::Next)
        .Function(
            "Get", +[](const It& it) -> Constant { return IteratorElement<Constant>(it); })
        .Method("IsEnd", &It::IsEnd);
    return cls;
}

// The four numbers come in the order left, top, right, bottom, whatever the order of the fields.
template <typename I>
I* MakeInsets(decltype(I::Left) left, decltype(I::Left) top, decltype(I::Left) right, decltype(I::Left) bottom)
{
    I* made = new I();
    made->Left = left;
    made->Top = top;
    made->Right = right;
    made->Bottom = bottom;
    return made;
}

// Insets (FloatInsets, IntInsets): all zero or from four numbers; members in the record's order.
template <typename I>
ClassDeclaration<I> DeclareInsetsClass(const char* name)
{
    ClassDeclaration<I> cls(name);
    cls.template Ctor<>()
        .template Factory<&MakeInsets<I>>()
        .Member("Left", &I::Left)
        .Member("Right", &I::Right)
        .Member("Top", &I::Top)
        .Member("Bottom", &I::Bottom);
    return cls;
}

} // namespace kxbind::i
