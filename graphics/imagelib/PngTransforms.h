#pragma once
// The libpng transforms that make every PNG read as 0xAARRGGBB words: palettes, grey and low bit depths expanded,
// 16-bit channels cut to 8 bits, transparency made alpha and an opaque alpha added where there is none. The decoder
// sets them, and so does the decoding benchmark's plain libpng loop, which must read what the decoder reads.

#include <png.h>

namespace kx::misc::imagelib {

// On a reader whose header is read (png_read_info), before png_read_update_info.
void ReadAsArgbWords(png_structp png, png_infop info);

} // namespace kx::misc::imagelib
