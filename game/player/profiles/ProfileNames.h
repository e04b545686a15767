#pragma once
// Rules for the texts that name profiles: how names compare, which names scripts may offer, and which guids
// may become part of a file name.

#include <string>
#include <string_view>

namespace game {

// Equal ignoring letter case, folded by the user's locale (a UTF-8 one when the user's has no Unicode case
// mapping, such as "C"). The global locale is never switched: other threads may be formatting text.
bool ProfileNamesMatch(std::u16string_view a, std::u16string_view b);

// True when the name holds a character other than the space.
bool IsValidProfileName(const std::u16string& name);

// A guid read from a file names the profile's save files: only 1 to 64 letters, digits, '-' and '_' qualify,
// so no crafted guid can walk out of the saves folder or name another file there.
bool IsSafeGuid(std::u16string_view guid);

} // namespace game
