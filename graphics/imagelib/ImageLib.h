#pragma once
// Entry points of the image library: the decoder is chosen by the path's extension
// (".png" or ".jpg", any letter case).

#include "graphics/imagelib/ImageDecoder.h"

#include <memory>
#include <string_view>

namespace kx::misc::imagelib {

// Null for a path without "." or with another extension.
std::unique_ptr<CImageDecoder> DecoderForPath(std::string_view path);

bool GetImageSize(std::string_view path, uint32_t& width, uint32_t& height);
bool LoadImage(std::string_view path, DecodedImage& image);

} // namespace kx::misc::imagelib
