#pragma once
// Numbers in attribute texts of the declaration files, in those files' number syntax.

#include <cstdint>
#include <string_view>

namespace kx::misc {

// Leading blanks, an optional sign and decimal digits, as atoi reads them (0 when there are none); the
// magnitude saturates at 2^40 instead of overflowing, so callers clamp to their field's range.
int64_t ParseLeadingInteger(std::string_view text);

} // namespace kx::misc
