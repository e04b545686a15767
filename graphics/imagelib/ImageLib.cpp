/*
 * Chooses a PNG or JPEG decoder for a picture and says in words why one cannot be read.
 * GetImageSize and LoadImage fetch the whole file, let DecoderForContent judge it by its first
 * bytes with the name as fallback, and run that decoder while the fetched file is still held.
 * DescribeUnreadableImage tests the kind, then the size bound, then the decoder's own header
 * reading, and answers with the first thing that fails.
 */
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

// Anything but Png comes out as JPEG, so callers must rule out None first.
constexpr const char* KindName(Kind kind) { return kind == Kind::Png ? "PNG" : "JPEG"; }

Kind KindOfPath(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return Kind::None;
    const std::string_view ext = path.substr(dot);
    // The length test keeps the four-character compares inside the view, which need not be
    // terminated. It also means ".jpeg" is not recognised.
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
    // Unknown first bytes leave the choice to the name; if that says nothing either, the result is
    // null.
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

namespace {

uint32_t BigEndian(const uint8_t* p, int bytes)
{
    // Bytes 00 00 01 00 give 256. The caller checks that the bytes are there.
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

// The sides a PNG's header or a JPEG's frame marker give, read without a decoder (which refuses a side past the
// bound before it says the size); false when the bytes give none.
bool HeaderSize(Kind kind, const uint8_t* bytes, size_t count, uint32_t& width, uint32_t& height)
{
    if (kind == Kind::Png) {
        // Signature 8 bytes, chunk length 4, then the chunk name at 12, the width at 16 and the
        // height at 20: 24 bytes in all.
        if (count < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
            return false;
        width = BigEndian(bytes + 16, 4);
        height = BigEndian(bytes + 20, 4);
        return true;
    }
    // Starts past the two-byte start-of-image marker. The 9 bytes required reach from a marker to
    // the end of the width in a frame header, so the reads below need no further test.
    for (size_t at = 2; at + 9 <= count;) {
        if (bytes[at] != 0xFF)
            return false;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {
            // Extra 0xFF bytes may pad the space before a marker, so step over one and look again.
            ++at;
            continue;
        }
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // Marker 2, length 2 and sample precision 1 come before the height, which is stored
            // ahead of the width.
            height = BigEndian(bytes + at + 5, 2);
            width = BigEndian(bytes + at + 7, 2);
            return true;
        }
        // The stored length includes its own two bytes but not the marker: a length of 16 moves on
        // by 18.
        at += 2 + BigEndian(bytes + at + 2, 2);
    }
    return false;
}

// Pictures of kinds no decoder here reads, by their first bytes.
const char* OtherKindOf(const uint8_t* bytes, size_t count)
{
    // The size is passed in because some of these signatures contain zero bytes, where strlen
    // would stop.
    const auto starts = [&](const char* magic, size_t size) {
        return count >= size && std::memcmp(bytes, magic, size) == 0;
    };
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return "GIF";
    if (starts("BM", 2))
        return "BMP";
    if (count >= 12 && starts("RIFF", 4) && std::memcmp(bytes + 8, "WEBP", 4) == 0)
        return "WebP";
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return "TIFF";
    if (starts("\0\0\1\0", 4))
        return "icon (ICO)";
    return nullptr;
}

} // namespace

std::string DescribeUnreadableImage(std::string_view path)
{
    const auto file = core::CContentFile::Fetch(path);
    if (!file)
        return core::CContentFile::Absence(path);
    return DescribeUnreadableImage(path, file.Data(), file.Size());
}

std::string DescribeUnreadableImage(std::string_view path, const uint8_t* bytes, size_t count)
{
    const Kind kind = KindOfContent(bytes, count);
    if (kind == Kind::None) {
        if (const char* other = OtherKindOf(bytes, count))
            return std::string("it is a ") + other + " picture; only PNG and JPEG are read: save it as PNG";
        if (KindOfPath(path) != Kind::None)
            return std::string("it is no ") + KindName(KindOfPath(path)) + " picture: its first bytes are not one's";
        return "it is no PNG or JPEG picture";
    }
    uint32_t width = 0, height = 0;
    if (HeaderSize(kind, bytes, count, width, height) && (width > MaxImageSide || height > MaxImageSide))
        return "it is " + std::to_string(width) + "x" + std::to_string(height) + " pixels, over the " +
               std::to_string(MaxImageSide) + " a side a picture may have";
    const auto decoder = Make(kind);
    // An empty answer means that the size can be read; the pixel data has not been decoded.
    if (decoder && decoder->SizeFromMemory(bytes, count, width, height))
        return {};
    return std::string("its ") + KindName(kind) + " header is damaged or cut short";
}

bool LoadImage(std::string_view path, DecodedImage& image)
{
    const auto file = core::CContentFile::Fetch(path);
    const auto decoder = file ? DecoderForContent(path, file.Data(), file.Size()) : nullptr;
    // decoder is null when the file could not be fetched or its kind is unknown, so both end as
    // false.
    return decoder && decoder->DecodeFromMemory(file.Data(), file.Size(), image);
}

} // namespace kx::misc::imagelib
