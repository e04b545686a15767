#include "graphics/imagelib/PNGDecoder.h"

#include "graphics/imagelib/PngTransforms.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace kx::misc::imagelib {

namespace {

constexpr uint64_t MaxDeflateRatio = 1032;

// libpng reports errors by calling a function that must not return; it jumps back into the
// operation, whose frame holds nothing that needs a destructor between setjmp and the jump.
struct PngContext {
    CImageDecoder* decoder;
    std::jmp_buf jump;
    char message[256];
};

void ReadFromSource(png_structp png, png_bytep out, size_t n)
{
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (ctx->decoder->Read(out, n) < n)
        png_error(png, "Read Error");
}

[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(ctx->message, sizeof ctx->message, "%s", message ? message : "");
    std::longjmp(ctx->jump, 1);
}

png_structp CreateReader(PngContext& ctx, png_infop& info)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, nullptr);
    if (!png)
        return nullptr;
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    png_set_user_limits(png, MaxImageSide, MaxImageSide);
    png_set_read_fn(png, &ctx, ReadFromSource);
    return png;
}

// One read of the decoder's source: read(png, info) runs on a new reader; false when the reader could not be made
// or libpng reported an error, which jumps back here past read's frames: they hold nothing that needs a
// destructor, and what read allocates it stores where its caller frees it on failure.
template <typename Read>
bool ReadPng(CImageDecoder& decoder, Read&& read)
{
    PngContext ctx{&decoder, {}, {}};
    png_infop info = nullptr;
    png_structp png = CreateReader(ctx, info);
    if (!png)
        return false;
    if (setjmp(ctx.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    read(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool CPNGDecoder::SizeFromMemory(const uint8_t* bytes, size_t count, uint32_t& width, uint32_t& height)
{
    SetSource(bytes, count);
    return ReadPng(*this, [&](png_structp png, png_infop info) {
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
    });
}

bool CPNGDecoder::DecodeFromMemory(const uint8_t* bytes, size_t count, DecodedImage& image)
{
    SetSource(bytes, count);
    // Set inside the read, read after its jump: kept in memory, which the read reaches by reference.
    uint32_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    const bool read = ReadPng(*this, [&](png_structp png, png_infop info) {
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        const int bitDepth = png_get_bit_depth(png, info);
        ReadAsArgbWords(png, info);
        // Deflate packs at most 1032 bytes into one: a file too short to hold the rows its header declares is
        // refused before the pixels are allocated (a 69-byte file may declare 16384 x 16384).
        const uint64_t rawRow = (uint64_t(width) * png_get_channels(png, info) * uint64_t(bitDepth) + 7) / 8 + 1;
        if (rawRow * height > uint64_t(count) * MaxDeflateRatio)
            png_error(png, "image data too short for the declared size");
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != size_t(width) * 4)
            png_error(png, "unexpected row size");

        pixels = static_cast<uint32_t*>(std::malloc(size_t(width) * height * 4));
        if (!pixels)
            png_error(png, "out of memory");
        for (int pass = 0; pass < passes; ++pass)
            for (uint32_t y = 0; y < height; ++y)
                png_read_row(png, reinterpret_cast<png_bytep>(pixels + size_t(y) * width), nullptr);
        png_read_end(png, nullptr);
    });
    if (!read) {
        std::free(pixels);
        return false;
    }
    image.width = width;
    image.height = height;
    image.pixels.reset(pixels);
    return true;
}

} // namespace kx::misc::imagelib
