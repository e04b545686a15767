/*
 * Hashes and orders name texts by their raw bytes, independent of any terminator.
 */
#include "graphics/texture/NameImage.h"

#include "core/text/String.h"

namespace kx::graphics {

uint16_t HashNameText(std::string_view text) { return kx::detail::StringHash(text.data(), text.size(), 1); }

int CompareNameText(std::string_view a, std::string_view b)
{
    // The common prefix decides first; if it is equal, the shorter text sorts first, so "ab"
    // precedes "abc".
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace kx::graphics
