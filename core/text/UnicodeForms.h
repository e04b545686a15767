#pragma once
// Names that read the same but are stored as different bytes: an accented letter written as one code point (the
// composed form most editors save) or as its base letter followed by combining marks (the decomposed form some file
// systems and copy tools leave behind). Look-ups stay exact; this only lets a report say why a name was not found.

#include <string>
#include <string_view>

namespace kx::misc {

// The decomposed form of UTF-8 text, as UTF-16: every composed Latin, Cyrillic or Vietnamese letter split into its
// base and marks. Other code points are kept as they are; text that is not UTF-8 comes back empty.
std::u16string Decomposed(std::string_view utf8);

// Whether a and b differ in their bytes but are the same text once both are decomposed.
bool InOtherUnicodeForm(std::string_view a, std::string_view b);

} // namespace kx::misc
