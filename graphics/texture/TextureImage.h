#pragma once
// Layout of the texture image: the compiled texture declarations, kept in memory and stored unchanged
// as "properties/resources.bindump". Every number is little-endian; offsets count from the image's
// first byte. Header (16 bytes), surface records (136 each, sorted by path), group records (104 each),
// the image index (104 each, sorted by name), then the image records (220 bytes plus 16 per frame).

#include "graphics/texture/NameImage.h"

#include <cstddef>
#include <cstdint>

namespace kx::core::teximage {

inline constexpr uint32_t Magic = 0x01584554; // "TEX", revision 1
inline constexpr uint32_t Revision = 1;
inline constexpr uint16_t SurfaceFlagNearest = 0x10;
inline constexpr uint32_t GroupFlagLoadOnDemand = 1;
inline constexpr int MaxDelays = 32;
inline constexpr int MaxSequence = 32;
inline constexpr int MaxParts = 512;

struct Header {
    uint32_t magic;
    uint32_t surfaceCount;
    uint32_t groupCount;
    uint32_t imageCount;
};

struct SurfaceRecord {
    graphics::NameImage<120> path;
    uint16_t width;
    uint16_t height;
    uint16_t pixelFormat;
    uint16_t flags;
};

struct GroupRecord {
    graphics::NameImage<88> name;
    uint32_t flags;
    uint32_t parentOffset; // 0 at the top
};

struct IndexEntry {
    graphics::NameImage<88> name;
    uint32_t recordOffset;
    uint32_t groupOffset;
};

struct FrameRect {
    float u1, v1, u2, v2;
};

struct ImageRecord {
    graphics::NameImage<88> name;
    uint32_t animType;
    uint32_t flags;
    uint16_t frameWidth;
    uint16_t frameHeight;
    uint16_t delays[MaxDelays];    // ended by 0xFFFF when fewer than 32
    uint8_t sequence[MaxSequence]; // ended by 0xFF when fewer than 32
    uint32_t groupOffset;
    uint32_t surfaceOffset;
    uint8_t columns;
    uint8_t rows;
    uint8_t delayCount;
    uint8_t sequenceCount;
    int16_t totalLength;
    uint16_t frameCount;

    FrameRect* Frames() { return reinterpret_cast<FrameRect*>(this + 1); }
    const FrameRect* Frames() const { return reinterpret_cast<const FrameRect*>(this + 1); }
    static constexpr size_t SizeFor(uint32_t frames) { return sizeof(ImageRecord) + sizeof(FrameRect) * frames; }
};

static_assert(sizeof(Header) == 16);
static_assert(sizeof(SurfaceRecord) == 136);
static_assert(sizeof(GroupRecord) == 104);
static_assert(sizeof(IndexEntry) == 104);
static_assert(sizeof(FrameRect) == 16);
static_assert(sizeof(ImageRecord) == 220);
static_assert(offsetof(ImageRecord, delays) == 108 && offsetof(ImageRecord, sequence) == 172);
static_assert(offsetof(ImageRecord, groupOffset) == 204 && offsetof(ImageRecord, columns) == 212);
static_assert(offsetof(ImageRecord, totalLength) == 216 && offsetof(ImageRecord, frameCount) == 218);

// Checks that every count, offset, record and name of an image lies inside its size, so that the
// image can be read in place. The image must start on a 4-byte boundary.
bool IsWellFormed(const uint8_t* image, size_t size);

} // namespace kx::core::teximage
