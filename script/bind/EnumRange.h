#pragma once
// The numbers a script may pass for an enumeration. Converting a number outside an enumeration's values is
// undefined, so a parameter of an enumeration type matches only: the values declared beside the enumeration by
// a function found by argument-dependent look-up, `constexpr std::pair<int64_t, int64_t> ScriptEnumRange(E)`
// (first and last), or else, for an enumeration with a fixed underlying type, any whole number of that type. An
// enumeration without a fixed type has no safe default: it must declare its range.

#include "core/misc/ValueMath.h"

#include <lua.hpp>

#include <cstdint>
#include <type_traits>

namespace kxbind::i {

template <typename E>
concept DeclaredEnumRange = requires(E e)
{
    ScriptEnumRange(e);
};

// List-initialisation from the underlying type compiles only for a fixed underlying type.
template <typename E>
concept FixedEnum = requires
{
    E{std::underlying_type_t<E>{}};
};

template <typename E>
bool EnumTakes(lua_Number n)
{
    using U = std::underlying_type_t<E>;
    if (!kx::misc::FitsInteger<int64_t>(n) || static_cast<lua_Number>(static_cast<int64_t>(n)) != n)
        return false; // not a whole number
    if constexpr (DeclaredEnumRange<E>) {
        const int64_t v = static_cast<int64_t>(n);
        constexpr auto range = ScriptEnumRange(E{});
        return v >= range.first && v <= range.second;
    } else {
        static_assert(FixedEnum<E>, "a script parameter of an enumeration without a fixed underlying type needs "
                                    "ScriptEnumRange(E) beside it");
        return kx::misc::FitsInteger<U>(n);
    }
}

} // namespace kxbind::i
