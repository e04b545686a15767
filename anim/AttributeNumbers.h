#pragma once
// Numbers in the attribute texts of the animation declarations (clips, particles), read as the declaration
// files' number syntax has them: atoi, atof and "%f %f" scans, but in the "C" locale whatever the process locale is,
// and without overflow.

#include "core/misc/Color.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx::misc::anim {

// Leading white space, an optional sign, the digits up to the first other character; 0 without digits;
// saturated at the 32-bit limits.
int32_t ParseDeclarationInt(std::string_view s);
// Reads one float after white space from s at pos; false when there is none (pos unchanged).
bool NextDeclarationFloat(std::string_view s, size_t& pos, float& out);
// 0 when no number can be read.
float ParseDeclarationFloat(std::string_view s);
// Floats separated by white space into consecutive fields; a missing number leaves its field as it was.
void ParseDeclarationFloats(std::string_view s, float* out, int count);
// An integer whose bits are 0xAARRGGBB.
graphics::Color ParseDeclarationColor(std::string_view s);

} // namespace kx::misc::anim
