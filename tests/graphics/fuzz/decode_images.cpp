// Image files of every kind the texture code reads: the first byte picks the reader. PNG and JPEG bytes are also
// read for the reason a size cannot be read (their headers walked without a decoder).
#include "graphics/imagelib/ImageLib.h"
#include "graphics/imagelib/JPEGDecoder.h"
#include "graphics/imagelib/PNGDecoder.h"
#include "graphics/imagelib/PvrImageContainer.h"

#include <cstdint>
#include <cstdlib>

using namespace kx::misc::imagelib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % 4;
    ++data;
    --size;
    if (kind == 0 || kind == 1) {
        CPNGDecoder png;
        CJPEGDecoder jpeg;
        CImageDecoder& decoder = kind == 0 ? static_cast<CImageDecoder&>(png) : jpeg;
        if (size > 0)
            (void)DescribeUnreadableImage(kind == 0 ? "f.png" : "f.jpg", data, size);
        uint32_t w = 0, h = 0;
        if (decoder.SizeFromMemory(data, size, w, h) && uint64_t(w) * h > (uint64_t(1) << 20))
            return 0; // decoding would only measure the allocator
        DecodedImage image;
        if (decoder.DecodeFromMemory(data, size, image)) {
            // Every pixel must have been written inside the block.
            volatile uint32_t sum = 0;
            for (size_t i = 0; i < size_t(image.width) * image.height; ++i)
                sum = sum + image.pixels[i];
        }
        return 0;
    }
    pvrimagecontainer::Unpacked unpacked;
    const uint8_t* bytes = data;
    size_t count = size;
    if (kind == 3) {
        // Huge stated lengths only exercise the allocator (and the sanitizer's shadow memory).
        if (size >= 8 && (uint32_t(data[size - 1]) << 24 | uint32_t(data[size - 2]) << 16) > (4u << 20))
            return 0;
        if (!pvrimagecontainer::Unpack(data, size, unpacked))
            return 0;
        bytes = unpacked.data;
        count = unpacked.size;
    }
    pvrimagecontainer::PvrImage image;
    if (pvrimagecontainer::Parse(bytes, count, image)) {
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < image.count; ++i)
            sum = sum + image.data[i];
    }
    return 0;
}
