#pragma once
// The name a slip of the keyboard most likely meant: the nearest of a list by edit distance (insertions, deletions,
// substitutions and swaps of neighbours), for the reports that name an unknown attribute or member.

#include <string_view>
#include <vector>

namespace kx::misc {

// Empty when no candidate lies within a third of the name's length (at least one edit, at most three): a name that
// far off is a different name, not a slip.
std::string_view ClosestName(std::string_view name, const std::vector<std::string_view>& candidates);

} // namespace kx::misc
