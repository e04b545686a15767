#pragma once
// Calls from the engine into Lua: a script function found by its dotted path, called in protected mode
// with native arguments, its error reported through the host and its one result converted back.

#include "script/Bind.h"

namespace kxbind {

// Pushes the value at a dotted path and returns true; false with nothing pushed when it or an
// intermediate table is missing.
bool PushLuaValueByPath(lua_State* L, const char* path);

namespace i {
// Pushes the function at name; reports and returns false when it is missing.
bool BeginLuaCall(CHost& host, const char* name);
// Calls it with the arguments pushed after it; false after a reported script error.
bool FinishLuaCall(CHost& host, int arguments, int results);
void ReportUnconvertibleResult(CHost& host);

// Puts the stack back however the call ends.
class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* L) : m_state(L), m_top(lua_gettop(L)) {}
    ~LuaStackGuard() { lua_settop(m_state, m_top); }
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
    lua_State* m_state;
    int m_top;
};

template <typename A>
int PushArgument(lua_State* L, CHost& host, const A& value)
{
    if constexpr (std::is_class_v<A>)
        return Ret<A>::Push(L, host, A(value)); // an owned copy
    else if constexpr (std::is_pointer_v<A> && std::is_class_v<std::remove_pointer_t<A>>)
        return Ret<A>::Push(L, host, value);
    else
        return Ret<std::remove_cv_t<A>>::Push(L, host, value);
}
} // namespace i

// R is void, a number, bool, a text pointer, a bound class (by value) or a pointer to one. On any
// failure the default result (false, 0, null) comes back after the report.
template <typename R, typename... A>
R CallLuaFunction(CHost& host, const char* name, const A&... arguments)
{
    lua_State* L = host.GetLuaState();
    i::LuaStackGuard guard(L);
    if (!i::BeginLuaCall(host, name)) {
        if constexpr (!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    (i::PushArgument(L, host, arguments), ...);
    const int results = std::is_void_v<R> ? 0 : 1;
    if (!i::FinishLuaCall(host, static_cast<int>(sizeof...(A)), results)) {
        if constexpr (!std::is_void_v<R>)
            return R{};
        else
            return;
    }
    if constexpr (!std::is_void_v<R>) {
        const int top = lua_gettop(L);
        if (i::Arg<R>::Match(L, top, true) >= i::kNoMatch) {
            i::ReportUnconvertibleResult(host);
            return R{};
        }
        i::TemporariesScope scope(host);
        return R(i::Arg<R>::Extract(L, top));
    }
}

inline bool IsLuaValueDefined(CHost& host, const char* path) { return host.IsLuaValueDefined(path); }

} // namespace kxbind
