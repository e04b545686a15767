#pragma once
// One trait per parameter kind: how well a Lua value fits it (score), how it is taken out of the stack and the
// type name signature texts show; and the variadic matcher and signature of a parameter list.

#include "script/bind/ClassArgs.h"
#include "script/bind/ClassRecord.h"
#include "script/bind/EnumRange.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace kxbind::i {

template <typename E>
SmallString EnumTypeName(CHost&)
{
    return SmallString(std::string_view("enum " + TypeKey::Of<E>().Name()));
}

template <typename P, typename = void>
struct Arg; // a class type by value (the primary case is below, after the specialisations)

// A parameter kind stands for the parameter the engine function declares (Declared<K>::type), converting to it.
// Kinds that are classes of their own and specialise Arg partially say so with kParameterKind, so the class-by-value
// case leaves them alone; kinds that take exactly a number (and have FromNumber) set kNumberKind.
template <typename K>
struct Declared {
    using type = K;
};
template <typename K>
using DeclaredType = typename Declared<K>::type;
template <typename K>
inline constexpr bool kParameterKind = false;
template <typename K>
inline constexpr bool kNumberKind = std::is_arithmetic_v<K> && !std::is_same_v<K, bool>;

// Arg<N> of a number type N gives its name as kName.
template <typename N>
struct NumberArg {
    static uint32_t Match(lua_State* L, int i, bool) { return MatchNumberParam(L, i); }
    static N Extract(lua_State* L, int i) { return FromNumber(L, i, ExtractNumber(L, i)); }
    // The number n of argument i; the direct bodies convert the numbers in place through here too.
    static N FromNumber(lua_State* L, int i, lua_Number n)
    {
        if constexpr (std::is_floating_point_v<N>)
            return static_cast<N>(n);
        else
            return IntegerArgument<N>(L, i, n, Arg<N>::kName);
    }
    static SmallString Name(CHost&) { return SmallString(Arg<N>::kName); }
};

#define KXBIND_NUMBER_ARG(type, text)                                                                                  \
    template <>                                                                                                        \
    struct Arg<type> : NumberArg<type> {                                                                               \
        static constexpr char kName[] = text;                                                                          \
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
struct Arg<T, std::enable_if_t<std::is_class_v<T> && !kParameterKind<T>>> : ClassRefArg<T, false, kNoText, kNoText> {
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

using ParameterNameFn = SmallString (*)(CHost&);
// The names of count parameters joined by ", ". Signature texts are read only in reports: one body joins them for
// every parameter list, each list keeping a table of its names (a body per list was a tenth of a binding unit's code).
SmallString JoinParameterNames(CHost& host, const ParameterNameFn* names, size_t count);

template <typename... A>
SmallString GetArgumentsSignature(CHost& host)
{
    static constexpr ParameterNameFn kNames[] = {&Arg<A>::Name..., nullptr};
    return JoinParameterNames(host, kNames, sizeof...(A));
}

} // namespace kxbind::i
