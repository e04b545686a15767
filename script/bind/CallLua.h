#pragma once
// Calls from the engine into Lua: a script function found by its dotted path, called with native arguments, its
// error reported through the host and its one result converted back. The look-up, the arguments, the call and
// the result all run inside one protected frame (script/bind/ProtectedLua.h): nothing a script does there ends the
// process or jumps across C++ frames.

#include "script/bind/Bind.h"
#include "script/bind/ProtectedLua.h"

#include <string>
#include <string_view>
#include <tuple>

namespace kxbind {

// The sentence that starts the report of a result that did not convert: the one callers and game makers look for.
inline constexpr const char* kBadResultReport = "CallLuaFunction: return value can't be converted to desired type.";

namespace i {
// Reports a call that did not give its result, as the engine always reported them (nothing for success). The report
// names the call it came from ("Called by the engine as <name>", and what for when about says it: an object's
// click script), for a script error's own lines name only the script's frames, and the same refusal from two
// handlers must be told apart.
// expected says what a result that did not convert should have been ("a number (int)").
void ReportLuaCall(CHost& host, const char* name, const LuaCallResult& result, std::string_view about = {},
                   std::string_view expected = {});

// What a game maker is to return where the engine takes an R: the Lua kind, and the engine's own type.
template <typename R>
std::string ResultKind(CHost& host)
{
    std::string kind;
    if constexpr (std::is_same_v<R, bool>)
        kind = "a boolean";
    else if constexpr (std::is_arithmetic_v<R> || std::is_enum_v<R>)
        kind = "a number";
    else if constexpr (std::is_same_v<R, const char*> || std::is_same_v<R, const char16_t*>)
        kind = "a string";
    else
        kind = "an engine object";
    return kind + " (" + std::string(Arg<R>::Name(host).View()) + ")";
}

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
void PushArgument(lua_State* L, CHost& host, const A& value)
{
    int pushed = 0;
    if constexpr (std::is_class_v<A>)
        pushed = Ret<A>::Push(L, host, A(value)); // an owned copy
    else if constexpr (std::is_pointer_v<A> && std::is_class_v<std::remove_pointer_t<A>>)
        pushed = Ret<A>::Push(L, host, value);
    else
        pushed = Ret<std::remove_cv_t<A>>::Push(L, host, value);
    if (pushed == 0)
        lua_pushnil(L); // an unbound class arrives as nil
}

template <typename... A>
void PushArguments(lua_State* L, CHost& host, const void* context)
{
    std::apply([&](const A&... values) { (PushArgument(L, host, values), ...); },
               *static_cast<const std::tuple<const A&...>*>(context));
}

template <typename R>
bool TakeResult(lua_State* L, CHost& host, int index, void* out)
{
    if (Arg<R>::Match(L, index, true) >= kNoMatch)
        return false;
    // An integer result the type cannot hold is a result that does not convert, reported as such and once: as an
    // argument it would be refused with an argument's report, and then the call's.
    if constexpr (std::is_integral_v<R> && !std::is_same_v<R, bool>)
        if (lua_type(L, index) == LUA_TNUMBER && !IntegerTakes<R>(lua_tonumber(L, index)))
            return false;
    TemporariesScope scope(host);
    *static_cast<R*>(out) = R(Arg<R>::Extract(L, index));
    return true;
}

// The call of CallLuaFunction with its report; *result is set only when the call gave it.
template <typename R, typename... A>
LuaOutcome CallAndReport(CHost& host, const char* name, std::string_view about, R* result, const A&... arguments)
{
    // The report after the call still needs the host that the call may have dropped.
    const CHost::RunScope running(host);
    const std::tuple<const A&...> values(arguments...);
    const CHost::CallEpisode episode;
    LuaCall call;
    call.name = name;
    call.arguments = static_cast<int>(sizeof...(A));
    if constexpr (sizeof...(A) > 0) {
        call.push = &PushArguments<A...>;
        call.pushContext = &values;
    }
    if constexpr (!std::is_void_v<R>) {
        call.results = 1;
        call.take = &TakeResult<R>;
        call.takeContext = result;
    }
    const LuaCallResult outcome = RunProtectedCall(host, call);
    if constexpr (!std::is_void_v<R>)
        if (outcome.outcome == LuaOutcome::BadResult) {
            ReportLuaCall(host, name, outcome, about, ResultKind<R>(host));
            return outcome.outcome;
        }
    ReportLuaCall(host, name, outcome, about);
    return outcome.outcome;
}
} // namespace i

// R is void, a number, bool, a text pointer, a bound class (by value) or a pointer to one. On any failure the
// default result (false, 0, null) comes back after the report. A text result points into a string the state
// no longer holds: copy it before the next call into Lua.
template <typename R, typename... A>
R CallLuaFunction(CHost& host, const char* name, const A&... arguments)
{
    if constexpr (std::is_void_v<R>) {
        i::CallAndReport<void>(host, name, {}, nullptr, arguments...);
    } else {
        R result{};
        if (i::CallAndReport(host, name, {}, &result, arguments...) != LuaOutcome::Done)
            return R{};
        return result;
    }
}

// CallLuaFunction<void> that says whether the function ran to its end (false after the report, or when it is
// not run at all); about names in a report what the engine called it for.
template <typename... A>
bool RunLuaFunction(CHost& host, const char* name, std::string_view about, const A&... arguments)
{
    return i::CallAndReport<void>(host, name, about, nullptr, arguments...) == LuaOutcome::Done;
}

inline bool IsLuaValueDefined(CHost& host, const char* path) { return LuaValueTypeAt(host, path) != LUA_TNIL; }

} // namespace kxbind
