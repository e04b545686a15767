#pragma once
// Writers for the image files and binary images that the texture tests read, and small scopes
// for the working directory and the log.

#include "tests/support/core/LogCapture.h"
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kx::test {

using Bytes = std::vector<uint8_t>;

struct PngShape {
    uint32_t width = 1;
    uint32_t height = 1;
    int colorType = 2; // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    bool interlaced = false;
    Bytes rows;                   // packed rows as libpng expects them, top first
    std::vector<uint8_t> palette; // r, g, b triples
    std::vector<uint8_t> transparency;
};
Bytes WritePng(const PngShape& shape);

// components 3 (RGB), 1 (grey) or 4 (CMYK inks as given, stored as YCCK when ycck); pixels packed in rows. Four
// components are written with the Adobe segment, as Photoshop writes them.
Bytes WriteJpeg(uint32_t width, uint32_t height, int components, const Bytes& pixels, int quality = 100,
                bool ycck = false);

// A version 2 PVR file; dataLength is the header's field, data is appended as given.
Bytes WritePvr(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& data, uint32_t dataLength);
Bytes WritePvr(uint32_t width, uint32_t height, uint32_t pixelType, const Bytes& data);
// LZO1X stream of the bytes, then 4 unused bytes and the unpacked length.
Bytes PackLzo(const Bytes& bytes, uint32_t statedLength);
Bytes PackLzo(const Bytes& bytes);

struct AlphaMaskShape {
    std::string name;
    uint16_t width = 0;
    uint16_t height = 0;
    bool uniform = false;
    bool uniformOpaque = false;
    uint8_t scanOrder = 1;
    std::vector<uint16_t> runs; // bit 15 set = opaque run
};
// An alpha-mask table with the entries sorted by name and the runs behind them.
Bytes WriteAlphaMasks(std::vector<AlphaMaskShape> masks);
// The name field image: length, capacity, hash, reserved, characters (capacity 88).
void PutName(Bytes& out, size_t at, std::string_view text, uint16_t capacity = 88);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
void WriteFile(const std::filesystem::path& path, std::string_view text);
Bytes ReadFile(const std::filesystem::path& path);

} // namespace kx::test
