#pragma once
// PVR textures (version 2 header of 52 bytes) and LZO-packed PVR textures (".pvrlzo"): the pixel
// data goes to the device unchanged.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace kx::graphics {
class CSurface;
}

namespace pvrimagecontainer {

inline constexpr size_t HeaderSize = 52;
// Packed files up to this unpacked length share one buffer of the process.
inline constexpr size_t SharedBufferSize = 262144;
// Longer unpacked lengths are taken for damage, not allocated.
inline constexpr size_t MaxUnpackedSize = size_t(256) << 20;

struct PvrImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t format = 0;            // shared pixel format code
    const uint8_t* data = nullptr; // pixel data of the first image, right after the header
    size_t count = 0;              // bytes of that data to upload
};

struct Unpacked {
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::unique_ptr<uint8_t[]> owned; // set when the shared buffer was too small
};

// The shared pixel format code of a PVR pixel type, or 0 for a type the engine does not take.
uint8_t FormatOfPixelType(uint32_t pixelType);

// Unpacks a ".pvrlzo" file. False for a file shorter than its trailer, a stated length of 0 or
// beyond MaxUnpackedSize, or a damaged stream.
bool Unpack(const uint8_t* file, size_t size, Unpacked& out);

// Checks the header and that the file holds the data an upload will read.
bool Parse(const uint8_t* bytes, size_t size, PvrImage& out);

bool ReadInfo(std::string_view path, uint32_t* width, uint32_t* height, uint8_t* format);

// Fetches (and unpacks) the file and hands its first image to upload; the bytes live until it returns.
bool LoadData(std::string_view path, const std::function<bool(const PvrImage&)>& upload);

// Uploads the file's first image into the surface, unchanged.
bool LoadSurface(std::string_view path, kx::graphics::CSurface* surface);

} // namespace pvrimagecontainer
