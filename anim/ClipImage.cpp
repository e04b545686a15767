/*
 * Checks a clip image before it is read in place, and compares clip ids. The walk goes from the
 * index to each clip, its objects and their strings, and tests a size before it reads the bytes
 * that size covers. It serves two callers: one only learns whether hashes are missing, the other
 * has them written. Once an image has passed, the record accessors can follow its sizes and counts
 * without tests of their own.
 */
#include "anim/ClipImage.h"

#include "graphics/texture/NameImage.h"

#include <cstring>

namespace kx::misc::anim {

namespace {

// Copies the bytes out, so the offset need not be aligned for T.
template <class T>
T ReadAt(const uint8_t* image, size_t offset)
{
    T v;
    std::memcpy(&v, image + offset, sizeof v);
    return v;
}

// One walk over every record and string of an image: checks the structure and either reports or fills in the
// string hashes that are still 0.
class CImageWalker {
public:
    CImageWalker(const uint8_t* image, size_t size, bool fill) : m_image(image), m_size(size), m_fill(fill) {}

    bool Walk()
    {
        // The first eight bytes hold the magic and the count. Offsets are 32 bits wide, which
        // limits the size.
        if (!m_image || m_size < 8 || m_size > UINT32_MAX || ReadAt<uint32_t>(m_image, 0) != ClipImageMagic)
            return false;
        const uint32_t count = ReadAt<uint32_t>(m_image, 4);
        // Divides instead of multiplying, so a huge count cannot overflow: 208 bytes have room for
        // (208 - 8) / 100 = 2 entries.
        if (count > (m_size - 8) / sizeof(ClipIndexEntry))
            return false;
        const size_t indexEnd = 8 + size_t(count) * sizeof(ClipIndexEntry);
        const auto* index = reinterpret_cast<const ClipIndexEntry*>(m_image + 8);
        for (uint32_t i = 0; i < count; ++i) {
            // Has to come before the comparison below, which reads the text by its stored length.
            if (!String(index[i].id))
                return false;
            // Look-ups bisect the index: it must be strictly ascending.
            if (i > 0 && graphics::CompareNameText(index[i - 1].id.view(), index[i].id.view()) >= 0)
                return false;
            const size_t offset = index[i].offset;
            // A clip takes at least its 116-byte record and a 4-byte terminator, starts behind the
            // index and lies on a 4-byte boundary because it is read in place.
            if (offset < indexEnd || offset % 4 != 0 || offset + sizeof(ClipBase) + 4 > m_size)
                return false;
            if (!Clip(offset))
                return false;
        }
        return true;
    }

    bool HashesMissing() const { return m_hashesMissing; }

private:
    // Steps from object to object by their sizes up to the zero terminator, which must be the
    // clip's last four bytes. One image object of 276 + 96 = 372 bytes makes a clip of 116 + 372 +
    // 4 = 492, with the terminator at 488.
    bool Clip(size_t offset)
    {
        const auto& clip = *reinterpret_cast<const ClipBase*>(m_image + offset);
        const size_t size = clip.size;
        if (size < sizeof(ClipBase) + 4 || size % 4 != 0 || size > m_size - offset || !String(clip.id))
            return false;
        size_t pos = sizeof(ClipBase);
        for (;;) {
            if (pos + 4 > size)
                return false;
            const uint32_t objectSize = ReadAt<uint32_t>(m_image, offset + pos);
            if (objectSize == 0)
                return pos + 4 == size;
            // Keeps four bytes free for the terminator. The test above ensures pos + 4 <= size, so
            // the subtraction cannot wrap.
            if (objectSize < sizeof(ClipObjectBase) || objectSize % 4 != 0 || objectSize > size - 4 - pos)
                return false;
            if (!Object(*reinterpret_cast<const ClipObjectBase*>(m_image + offset + pos), objectSize))
                return false;
            pos += objectSize;
        }
    }

    bool Object(const ClipObjectBase& object, uint32_t size)
    {
        if (!String(object.id) || !String(object.pathId))
            return false;
        uint32_t pathPoints = 0;
        if (object.kind == KindPath) {
            // The point count is itself part of the extension, which therefore has to fit before
            // the count is read.
            if (size < sizeof(ClipObjectBase) + sizeof(PathExtension))
                return false;
            pathPoints = object.ExtensionAs<PathExtension>().count;
        }
        const uint32_t extension = ClipObjectBase::ExtensionSize(object.kind, pathPoints);
        // An object of an unknown kind is skipped by its clip; only its size has to hold.
        if (extension == 0)
            return true;
        // The sum must match exactly, since key and sound points are found by adding up these
        // parts. An image object with 2 key points and 1 sound point takes 276 + 96 + 144 + 100 =
        // 616 bytes.
        const uint64_t expected = uint64_t(sizeof(ClipObjectBase)) + extension +
                                  uint64_t(sizeof(KeyPoint)) * object.keyPointCount +
                                  uint64_t(sizeof(SoundPoint)) * object.soundPointCount;
        if (expected != size)
            return false;
        switch (object.kind) {
        case KindImage:
            if (!String(object.ExtensionAs<ImageExtension>().imageId))
                return false;
            break;
        case KindParticle:
            if (!String(object.ExtensionAs<ParticleExtension>().particleId))
                return false;
            break;
        case KindClip:
            if (!String(object.ExtensionAs<ClipViewExtension>().clipId))
                return false;
            break;
        case KindText: {
            const auto& text = object.ExtensionAs<TextExtension>();
            if (!String(text.fontId) || !String(text.backgroundId) || !String(text.text))
                return false;
            break;
        }
        default:
            break;
        }
        // Their address depends on the key point count, so they are touched only after the size
        // test.
        const SoundPoint* sounds = object.SoundPoints();
        for (int i = 0; i < object.soundPointCount; ++i)
            if (!String(sounds[i].id))
                return false;
        return true;
    }

    template <unsigned N>
    bool String(const kx::String<char, N>& s)
    {
        detail::StringHeader& header = s.Header();
        // The length is bounded first, so that the terminator is looked up inside the field.
        if (header.length >= N || s.c_str()[header.length] != 0)
            return false;
        // A hash that is not there, or not the text's, would make equal ids compare unequal.
        if (header.hash == 0 || header.hash != detail::StringHash(s.c_str(), header.length, 1)) {
            m_hashesMissing = true;
            // This changes the image although s is const, so it is kept to the fill mode.
            if (m_fill)
                s.UpdateHash();
        }
        return true;
    }

    const uint8_t* m_image;
    size_t m_size;
    bool m_fill;
    bool m_hashesMissing = false;
};

} // namespace

uint32_t ClipObjectBase::ExtensionSize(uint32_t kind, uint32_t pathPoints)
{
    switch (kind) {
    case KindPath:
        // A path of three points gives 4 + 3 * 24 = 76 bytes.
        return uint32_t(sizeof(PathExtension) + sizeof(PathPoint) * pathPoints);
    case KindImage:
        return sizeof(ImageExtension);
    case KindParticle:
        return sizeof(ParticleExtension);
    case KindClip:
        return sizeof(ClipViewExtension);
    case KindText:
        return sizeof(TextExtension);
    default:
        return 0;
    }
}

uint32_t ClipObjectBase::ExtensionSize() const
{
    return ExtensionSize(kind, kind == KindPath ? ExtensionAs<PathExtension>().count : 0);
}

bool IsWellFormedClipImage(const uint8_t* image, size_t size, bool& hashesMissing)
{
    CImageWalker walker(image, size, false);
    const bool ok = walker.Walk();
    // After a failed walk this covers only the strings met before it stopped.
    hashesMissing = walker.HashesMissing();
    return ok;
}

// The walk's result is dropped: on an image that fails a check, filling ends there, with the
// earlier hashes already written.
void FillClipImageHashes(uint8_t* image, size_t size) { CImageWalker(image, size, true).Walk(); }

uint16_t ClipIdHash(std::string_view text) { return graphics::HashNameText(text); }

// The text comparison decides equality; length and hash only spare it when they differ. textHash
// has to come from ClipIdHash, or equal ids may be reported as different.
bool ClipIdEquals(const ClipId& stored, std::string_view text, uint16_t textHash)
{
    if (stored.length() != text.size())
        return false;
    const uint16_t hash = stored.CachedHash() ? stored.CachedHash() : ClipIdHash(stored.view());
    return hash == textHash && stored.view() == text;
}

} // namespace kx::misc::anim
