#pragma once
// Number parameter kinds that carry a range the declared C++ type does not say:
// - Dword: a 32-bit word the engine declares unsigned long (a packed colour). That type is 64 bits wide here, so
//   the plain integer rule would let numbers past 32 bits through and keep their low bits; the word takes what an
//   unsigned parameter takes (4294967295 or -1 for all ones) and refuses the rest.
// It keeps the score and the signature name of the parameter it stands for.

#include "script/ParamTraits.h"

#include <cstdint>

namespace kxbind::i {

struct Dword {
    uint32_t value;
    operator unsigned long() const { return value; }
};

template <>
struct Arg<Dword> {
    static constexpr char kName[] = "unsigned long";
    static uint32_t Match(lua_State* L, int i, bool) { return MatchNumberParam(L, i); }
    static Dword FromNumber(lua_State* L, int i, lua_Number n) { return {IntegerArgument<uint32_t>(L, i, n, kName)}; }
    static Dword Extract(lua_State* L, int i) { return FromNumber(L, i, ExtractNumber(L, i)); }
    static SmallString Name(CHost&) { return SmallString(kName); }
};
template <>
struct Declared<Dword> {
    using type = unsigned long;
};
template <>
inline constexpr bool kNumberKind<Dword> = true;

} // namespace kxbind::i
