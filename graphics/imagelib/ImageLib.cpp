#include "graphics/imagelib/ImageLib.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/files/ContentFile.h"
#include "graphics/imagelib/JPEGDecoder.h"
#include "graphics/imagelib/PNGDecoder.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace kx::misc::imagelib {

namespace {

enum class Kind { None, Png, Jpeg };

constexpr const char* KindName(Kind kind) { return kind == Kind::Png ? "PNG" : "JPEG"; }

Kind KindOfPath(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return Kind::None;
    const std::string_view ext = path.substr(dot);
    if (ext.size() != 4)
        return Kind::None;
    if (strncasecmp(ext.data(), ".png", 4) == 0)
        return Kind::Png;
    if (strncasecmp(ext.data(), ".jpg", 4) == 0)
        return Kind::Jpeg;
    return Kind::None;
}

Kind KindOfContent(const uint8_t* bytes, size_t count)
{
    static constexpr uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (count >= sizeof png && std::memcmp(bytes, png, sizeof png) == 0)
        return Kind::Png;
    // Start of image, then the first marker of any kind.
    if (count >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return Kind::Jpeg;
    return Kind::None;
}

std::unique_ptr<CImageDecoder> Make(Kind kind)
{
    if (kind == Kind::Png)
        return std::make_unique<CPNGDecoder>();
    if (kind == Kind::Jpeg)
        return std::make_unique<CJPEGDecoder>();
    return nullptr;
}

} // namespace

std::unique_ptr<CImageDecoder> DecoderForPath(std::string_view path) { return Make(KindOfPath(path)); }

std::unique_ptr<CImageDecoder> DecoderForContent(std::string_view path, const uint8_t* bytes, size_t count)
{
    const Kind named = KindOfPath(path);
    const Kind held = KindOfContent(bytes, count);
    if (held == Kind::None)
        return Make(named);
    if (named != Kind::None && named != held) {
        // Measured when its declarations are read and decoded at each upload: said the first time only.
        const std::string text = std::string(path) + " holds " + KindName(held) + " data under a " + KindName(named) +
                                 " name: it is read as " + KindName(held);
        if (diag::AdmitReport("imagelib", text, diag::Repeats::Silent))
            KX_LOG("imagelib", diag::LogWarning, "%s", text.c_str());
    }
    return Make(held);
}

bool GetImageSize(std::string_view path, uint32_t& width, uint32_t& height)
{
    const auto file = core::CContentFile::Fetch(path);
    const auto decoder = file ? DecoderForContent(path, file.Data(), file.Size()) : nullptr;
    return decoder && decoder->SizeFromMemory(file.Data(), file.Size(), width, height);
}

bool LoadImage(std::string_view path, DecodedImage& image)
{
    const auto file = core::CContentFile::Fetch(path);
    const auto decoder = file ? DecoderForContent(path, file.Data(), file.Size()) : nullptr;
    return decoder && decoder->DecodeFromMemory(file.Data(), file.Size(), image);
}

} // namespace kx::misc::imagelib
