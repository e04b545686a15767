#pragma once
// The non-template half of the type layer: everything about class-typed arguments and results that
// does not depend on the C++ type beyond its key. The templates of Bind.h only pass a key and a deleter.

#include "script/bind/ObjectHeader.h"
#include "script/bind/Overloads.h"
#include "script/bind/SmallString.h"
#include "script/bind/TypeKey.h"

#include <lua.hpp>

#include <cstdint>
#include <string_view>

namespace kxbind {
class CHost;
}

namespace kxbind::i {

class GenericClass;

// Thrown when an argument cannot be produced after the host's report returned: the call is dropped.
struct CallAborted {};

// Reports through the calling host and abandons the call; the receiver stays as it was.
[[noreturn]] void FailCall(const char* text);

// Scores and extractions of the basic types are inline: they run on every bound call.
inline uint32_t MatchNumberParam(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TNUMBER ? 1 : type == LUA_TBOOLEAN ? 2 : kNoMatch;
}
uint32_t MatchBoolParam(lua_State* L, int index);
uint32_t MatchNarrowTextParam(lua_State* L, int index);
uint32_t MatchWideTextParam(lua_State* L, int index);
// constParam: the parameter is const T& / const T* (a const holder may then be used directly). A holder that
// converts to no object (an empty smart pointer) fits only a pointer parameter: a reference or a value would be
// read through null.
uint32_t MatchClassParam(lua_State* L, int index, bool allowConstruction, TypeKey key, bool constParam,
                         bool pointerParam = false);
uint32_t MatchPointerParam(lua_State* L, int index, bool allowConstruction, TypeKey key, bool constParam);
// The count rule shared by every matcher.
inline bool ArgumentCountFits(lua_State* L, int first, int minimum, int parameters)
{
    const int present = lua_gettop(L) - (first - 1);
    if (minimum == 0)
        return present == parameters;
    return present >= minimum && minimum >= parameters;
}

// Only for values that matched a number parameter (a number or a boolean). One call for non-zero numbers.
inline lua_Number ExtractNumber(lua_State* L, int index)
{
    const lua_Number n = lua_tonumber(L, index);
    if (n != 0)
        return n;
    return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index) ? 1 : 0;
}

// Truncated toward zero; out-of-range numbers saturate instead of being undefined.
inline int64_t NumberToInteger(lua_Number n)
{
    if (n > -9.2e18 && n < 9.2e18)
        return static_cast<int64_t>(n);
    if (n >= 9.2e18)
        return INT64_MAX;
    return n <= -9.2e18 ? INT64_MIN : 0;
}
inline int64_t ExtractInteger(lua_State* L, int index) { return NumberToInteger(ExtractNumber(L, index)); }

// Whether an integer parameter of type N takes the number. Numbers are read as 32-bit integers, or as 64-bit ones
// for the 64-bit types: the whole part (truncated toward zero, as Lua 5.1 scripts expect) must be a value of that
// width read as signed or as unsigned, the two ways scripts have always written such values (-1 for an unsigned's
// all-ones, 0xFFFFFFFF for an int's). A narrower parameter then keeps the low bits, as a 16-bit colour channel or
// rectangle field is declared to. NaN, the infinities and wider numbers are not taken: converted, they would keep
// their low bits or become 0, and the language leaves that conversion undefined.
template <typename N>
constexpr bool IntegerTakes(lua_Number n)
{
    constexpr int bits = sizeof(N) < sizeof(int64_t) ? 32 : 64;
    constexpr lua_Number half = lua_Number(uint64_t(1) << (bits - 1));
    // At 32 bits the number one under the lowest is exact, so a fraction just above it still truncates into range;
    // at 64 bits no number lies between -2^63 - 1 and -2^63.
    if constexpr (bits == 32)
        return n > -half - 1 && n < 2 * half;
    else
        return n >= -half && n < 2 * half;
}

// Reports a number that an integer parameter does not take (the called function, the argument, its type, the
// number and the script line) and abandons the call.
[[noreturn]] void RefuseIntegerArgument(lua_State* L, int index, lua_Number n, const char* type);

// The one conversion of a script's number to an integer parameter (argument index of the call, parameter type name
// for the report): the number is taken whole as IntegerTakes says, or refused.
template <typename N>
N IntegerArgument(lua_State* L, int index, lua_Number n, const char* type)
{
    if (!IntegerTakes<N>(n)) [[unlikely]]
        RefuseIntegerArgument(L, index, n, type);
    if constexpr (sizeof(N) < sizeof(int64_t))
        return static_cast<N>(static_cast<int64_t>(n));
    else
        return n < 0 ? static_cast<N>(static_cast<int64_t>(n)) : static_cast<N>(static_cast<uint64_t>(n));
}
bool ExtractBool(lua_State* L, int index);
// A C text parameter as the view an engine function takes: nil (a null pointer) is the empty view, whose data is
// null, never a length read through null.
inline std::string_view TextView(const char* text) { return text ? std::string_view(text) : std::string_view(); }
const char* ExtractNarrowText(lua_State* L, int index);
const char16_t* ExtractWideText(lua_State* L, int index);
// The argument's object converted to key's type, or a temporary built from the value (handed to the
// host with deleter). Throws CallAborted when no object can be produced. A pointer parameter takes an empty
// holder as null, and a value whose object is gone gets the report and is passed as null.
void* ExtractClassParam(lua_State* L, int index, TypeKey key, bool constParam, void (*deleter)(void*),
                        bool pointerParam = false);

// Pushers: the number of values pushed (a nil when the class is not bound in this host, after the report).
int PushObjectPointer(lua_State* L, CHost& host, void* object, TypeKey key, bool isConst);
// The class that a by-value result is pushed as, or null after the report.
GenericClass* FindClassForCopy(CHost& host, TypeKey key);
int PushOwnedCopy(lua_State* L, GenericClass* cls, void* copy, bool isConst);
void PushWideText(lua_State* L, const char16_t* text);

// Type names of signature texts.
SmallString ClassParameterTypeName(CHost& host, TypeKey key, const char* prefix, const char* suffix);

// Collection function body shared by every class: destroy an owned object of the class keyed key with its deleter.
int CollectObject(lua_State* L, void (*deleter)(void*), TypeKey key);

} // namespace kxbind::i
