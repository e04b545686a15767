#pragma once
// One trait per result kind, pushing a native result onto the Lua stack, and the step that extracts a call's
// arguments, calls and pushes what it gives.

#include "script/bind/ClassArgs.h"
#include "script/bind/ClassRecord.h"
#include "script/bind/ParamTraits.h"

#include <type_traits>
#include <utility>

namespace kxbind::i {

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

} // namespace kxbind::i
