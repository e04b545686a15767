#pragma once
// The record that cuts a surface into frames and describes their animation: 220 bytes followed by one UVRect per
// frame. Textures point either into the declarations image, which stores these records byte for byte, or at a
// heap copy of the same layout.

#include "graphics/UVRect.h"

#include <cstddef>
#include <cstdint>

namespace kx::graphics {

enum ImageAnimType : uint32_t {
    AnimNone = 0,
    AnimOnce = 1,
    AnimLoop = 2,
    AnimPingPong = 3,
    AnimBackwardLoop = 4,
    AnimBackwardPingPong = 5,
};

struct ImageRecord {
    static constexpr int kMaxDelays = 32;
    static constexpr int kMaxSequence = 32;
    static constexpr uint32_t kSharedFlag = 0x02; // the texture neither copies nor frees the record

    // Name in the layout of a narrow fixed-capacity string of capacity 88: length, capacity, hash, reserved, chars.
    uint16_t nameLength;
    uint16_t nameCapacity;
    uint16_t nameHash;
    uint16_t nameReserved;
    char name[88];
    uint32_t animType;
    uint32_t flags;
    uint16_t frameWidth;
    uint16_t frameHeight;
    uint16_t delays[kMaxDelays];
    uint8_t sequence[kMaxSequence];
    uint32_t groupOffset;
    uint32_t surfaceOffset;
    uint8_t columns;
    uint8_t rows;
    uint8_t delayCount;
    uint8_t sequenceCount;
    int16_t totalLength;
    uint16_t frameCount;

    UVRect* Frames() { return reinterpret_cast<UVRect*>(reinterpret_cast<uint8_t*>(this) + sizeof(ImageRecord)); }
    const UVRect* Frames() const
    {
        return reinterpret_cast<const UVRect*>(reinterpret_cast<const uint8_t*>(this) + sizeof(ImageRecord));
    }

    static constexpr size_t SizeFor(uint32_t frameCount) { return sizeof(ImageRecord) + 16u * frameCount; }
    size_t Size() const { return SizeFor(frameCount); }

    // A zeroed heap block for frameCount frames with an empty name of capacity 88; free with Free.
    static ImageRecord* Allocate(uint32_t frameCount);
    static ImageRecord* Duplicate(const ImageRecord& other);
    static void Free(ImageRecord* record);
};

static_assert(offsetof(ImageRecord, animType) == 96);
static_assert(offsetof(ImageRecord, frameWidth) == 104);
static_assert(offsetof(ImageRecord, delays) == 108);
static_assert(offsetof(ImageRecord, sequence) == 172);
static_assert(offsetof(ImageRecord, groupOffset) == 204);
static_assert(offsetof(ImageRecord, columns) == 212);
static_assert(offsetof(ImageRecord, totalLength) == 216);
static_assert(offsetof(ImageRecord, frameCount) == 218);
static_assert(sizeof(ImageRecord) == 220);
static_assert(sizeof(UVRect) == 16);

} // namespace kx::graphics
