/*
 * Floats are cut out of attribute text by one cursor-based reader, which the single-value and list
 * functions both call, while a colour goes through the saturating integer parse.
 */
#include "anim/AttributeNumbers.h"

#include "core/settings/ResourceDeclarations.h"

#include <charconv>

namespace kx::misc::anim {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

int32_t ParseDeclarationInt(std::string_view s) { return core::ParseSaturatedDecimal(s); }

bool NextDeclarationFloat(std::string_view s, size_t& pos, float& out)
{
    size_t i = pos;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    // from_chars accepts no leading plus sign, so it is stepped over here.
    if (i < s.size() && s[i] == '+')
        ++i;
    float v = 0;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (ec != std::errc() && ec != std::errc::result_out_of_range)
        return false;
    // When the number is out of range, from_chars leaves v at 0, so the text is consumed and reads
    // as 0.
    out = v;
    pos = size_t(end - s.data());
    return true;
}

float ParseDeclarationFloat(std::string_view s)
{
    size_t pos = 0;
    float v = 0;
    return NextDeclarationFloat(s, pos, v) ? v : 0.0f;
}

void ParseDeclarationFloats(std::string_view s, float* out, int count)
{
    size_t pos = 0;
    for (int i = 0; i < count; ++i)
        if (!NextDeclarationFloat(s, pos, out[i]))
            return;
}

graphics::Color ParseDeclarationColor(std::string_view s)
{
    // Colours with an alpha of 128 or more have to be negative integers: -65536 is 0xFFFF0000 and
    // gives 255, 255, 0, 0.
    const uint32_t v = uint32_t(ParseDeclarationInt(s));
    return graphics::Color(int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

} // namespace kx::misc::anim
