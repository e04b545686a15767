#include "graphics/imagelib/ImageLib.h"

#include "graphics/imagelib/JPEGDecoder.h"
#include "graphics/imagelib/PNGDecoder.h"

#include <strings.h>

namespace kx::misc::imagelib {

std::unique_ptr<CImageDecoder> DecoderForPath(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return nullptr;
    const std::string_view ext = path.substr(dot);
    if (ext.size() != 4)
        return nullptr;
    if (strncasecmp(ext.data(), ".png", 4) == 0)
        return std::make_unique<CPNGDecoder>();
    if (strncasecmp(ext.data(), ".jpg", 4) == 0)
        return std::make_unique<CJPEGDecoder>();
    return nullptr;
}

bool GetImageSize(std::string_view path, uint32_t& width, uint32_t& height)
{
    const auto decoder = DecoderForPath(path);
    return decoder && decoder->SizeFromFile(path, width, height);
}

bool LoadImage(std::string_view path, DecodedImage& image)
{
    const auto decoder = DecoderForPath(path);
    return decoder && decoder->DecodeFromFile(path, image);
}

} // namespace kx::misc::imagelib
