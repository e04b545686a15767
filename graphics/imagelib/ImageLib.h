#pragma once
// Entry points of the image library: the decoder is chosen by the file's first bytes (a PNG or JPEG signature),
// the path's extension (".png" or ".jpg", any letter case) only when they are neither. A maker's tools save a
// picture under any name: JPEG data named "teapot.png" is a JPEG picture, and the mismatch is said once.

#include "graphics/imagelib/ImageDecoder.h"

#include <memory>
#include <string>
#include <string_view>

namespace kx::misc::imagelib {

// Null for a path without "." or with another extension.
std::unique_ptr<CImageDecoder> DecoderForPath(std::string_view path);
// The decoder for the bytes of the file at path: by their signature, else by the path's extension; null for
// neither.
std::unique_ptr<CImageDecoder> DecoderForContent(std::string_view path, const uint8_t* bytes, size_t count);

bool GetImageSize(std::string_view path, uint32_t& width, uint32_t& height);
// Why GetImageSize fails on the file at path, for a maker to mend: "the file is missing", "it is a GIF picture, not a
// PNG or JPEG", "it is 20000x20000 pixels, over the 16384 a side a picture may have", ...; empty when it does not.
std::string DescribeUnreadableImage(std::string_view path);
// The same for the file's bytes (at least one), path giving the name's kind.
std::string DescribeUnreadableImage(std::string_view path, const uint8_t* bytes, size_t count);
bool LoadImage(std::string_view path, DecodedImage& image);

} // namespace kx::misc::imagelib
