#pragma once
// The clip image: every declared clip as little-endian records in one block, read in place by the clips and their
// objects. Layouts are those of "properties/clips.bindump" byte for byte, so field order and widths must not change.

#include "core/misc/Color.h"
#include "core/misc/Poly.h"
#include "core/misc/Vector.h"
#include "core/text/String.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kx::misc::anim {

using ClipId = kx::String<char, 88>;
using ClipText = kx::String<char, 56>;

inline constexpr uint32_t ClipImageMagic = 0x01504C43; // "CLP" and revision 1
inline constexpr int ClipImageRevision = 1;
// Key points, sound points and path points of one object are counted in a byte.
inline constexpr int MaxClipPoints = 255;

enum ClipObjectKinds : uint32_t { KindPath = 1, KindImage = 2, KindParticle = 3, KindClip = 4, KindText = 5 };

enum FlipFlags : uint32_t { FlipHorizontal = 1, FlipVertical = 2 };

struct ClipIndexEntry {
    ClipId id;
    uint32_t offset;
};

struct KeyPoint {
    int32_t t;
    Vector<float> pos;
    float k;
    Poly<4> poly;
    float angle;
    graphics::Color color;
    uint32_t flipFlags;
    uint32_t customFlags;
    uint8_t interpolate;
    uint8_t reserved[3];
};

struct SoundPoint {
    int32_t keyTime;
    ClipId id;
};

struct PathPoint {
    Vector<float> control1;
    Vector<float> control2;
    Vector<float> anchor;
};

struct PathExtension {
    uint8_t closed;
    uint8_t count;
    uint8_t reserved[2];
    const PathPoint* Points() const { return reinterpret_cast<const PathPoint*>(this + 1); }
};

struct ImageExtension {
    ClipId imageId;
};

struct ParticleExtension {
    ClipId particleId;
    int32_t advanceTime;
    uint8_t fixedEmission;
    uint8_t scale;
    uint8_t reserved[2];
};

struct ClipViewExtension {
    ClipId clipId;
};

struct TextExtension {
    ClipId fontId;
    uint32_t textFlags;
    float bounds[4];
    ClipId backgroundId;
    graphics::Color backgroundColor;
    float insets[4];
    ClipText text;
};

struct ClipObjectBase {
    uint32_t size;
    uint32_t kind;
    ClipId id;
    Vector<float> pos;
    Poly<4> poly;
    float angle;
    graphics::Color color;
    uint32_t flipFlags;
    uint32_t userFlags;
    uint32_t animationType;
    uint32_t animationDirection;
    ClipId pathId;
    uint8_t snapToPath;
    uint8_t additiveBlend;
    uint8_t visible;
    uint8_t keyPointCount;
    uint8_t soundPointCount;
    uint8_t reserved[3];

    // The extension's size for a kind; a path's grows with its points. 0 for an unknown kind.
    static uint32_t ExtensionSize(uint32_t kind, uint32_t pathPoints = 0);
    uint32_t ExtensionSize() const;

    const uint8_t* Extension() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(ClipObjectBase); }
    template <class T>
    const T& ExtensionAs() const
    {
        return *reinterpret_cast<const T*>(Extension());
    }
    const KeyPoint* KeyPoints() const { return reinterpret_cast<const KeyPoint*>(Extension() + ExtensionSize()); }
    const SoundPoint* SoundPoints() const { return reinterpret_cast<const SoundPoint*>(KeyPoints() + keyPointCount); }
    const ClipObjectBase* Next() const
    {
        return reinterpret_cast<const ClipObjectBase*>(reinterpret_cast<const uint8_t*>(this) + size);
    }
};

struct ClipBase {
    uint32_t size;
    ClipId id;
    float x, y, w, h;

    // Null when the clip has no objects; walk with Next() until it returns an object of size 0.
    const ClipObjectBase* FirstObject() const
    {
        const auto* first =
            reinterpret_cast<const ClipObjectBase*>(reinterpret_cast<const uint8_t*>(this) + sizeof(ClipBase));
        return first->size ? first : nullptr;
    }
};

static_assert(sizeof(ClipId) == 96 && sizeof(ClipText) == 64);
static_assert(sizeof(ClipIndexEntry) == 100);
static_assert(sizeof(KeyPoint) == 72);
static_assert(sizeof(SoundPoint) == 100);
static_assert(sizeof(PathPoint) == 24);
static_assert(sizeof(PathExtension) == 4);
static_assert(sizeof(ParticleExtension) == 104);
static_assert(sizeof(TextExtension) == 300);
static_assert(sizeof(ClipObjectBase) == 276);
static_assert(sizeof(ClipBase) == 116);

// The object after this one inside its clip, or null at the terminator.
inline const ClipObjectBase* NextObject(const ClipObjectBase* object)
{
    const ClipObjectBase* next = object->Next();
    return next->size ? next : nullptr;
}

// Whether every count, offset and size of the image stays inside it and agrees with the records, every string is
// terminated within its field and the index is sorted: only such an image is read. hashesMissing tells whether some
// string has the hash 0 (not computed) or a wrong one, which a reader must not put right on bytes it does not own.
bool IsWellFormedClipImage(const uint8_t* image, size_t size, bool& hashesMissing);
// Computes every missing or wrong string hash of a well-formed image held in writable memory.
void FillClipImageHashes(uint8_t* image, size_t size);

// Equality of a stored id with a text whose hash the caller computed; never writes to the stored bytes.
bool ClipIdEquals(const ClipId& stored, std::string_view text, uint16_t textHash);
uint16_t ClipIdHash(std::string_view text);

} // namespace kx::misc::anim
