/*
 * Reads the integer at the front of a text and ignores what follows the digits, so "12px" gives
 * 12.
 */
#include "core/text/NumberText.h"

#include <algorithm>

namespace kx::misc {

int64_t ParseLeadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // Clamping after each digit keeps the next multiplication by ten within int64_t.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(1) << 40);
    return negative ? -value : value;
}

} // namespace kx::misc
