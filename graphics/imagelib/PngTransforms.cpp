/*
 * Queues libpng transforms chosen from the header's colour type, bit depth and tRNS chunk; they
 * take effect as rows are read.
 */
#include "graphics/imagelib/PngTransforms.h"

namespace kx::misc::imagelib {

void ReadAsArgbWords(png_structp png, png_infop info)
{
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    // Bytes B, G, R, A in memory read as 0xAARRGGBB on a little-endian machine; pixels that
    // already have alpha get no filler.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
}

} // namespace kx::misc::imagelib
