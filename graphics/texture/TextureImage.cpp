/*
 * Decides whether a block of bytes can be read in place as a texture image. The check runs from
 * front to back: header, table bounds, surface and group records, then each index entry together
 * with the image record it points to, ending at the first failure. Sizes are proved to fit before
 * the fields behind them are read, so the order of the tests matters.
 */
#include "graphics/texture/TextureImage.h"

namespace kx::core::teximage {

namespace {

// An offset that must name one record of a table starting at start with count records of size bytes.
bool IsRecordOffset(uint64_t offset, uint64_t start, uint64_t count, uint64_t size)
{
    // The remainder rejects offsets into the middle of a record: for two groups of 104 bytes from
    // 152 on, 152 and 256 pass and 200 does not. With a count of 0 nothing passes.
    return offset >= start && offset < start + count * size && (offset - start) % size == 0;
}

} // namespace

bool IsWellFormed(const uint8_t* image, size_t size)
{
    if (!image || size < sizeof(Header) || reinterpret_cast<uintptr_t>(image) % 4 != 0)
        return false;
    const auto& header = *reinterpret_cast<const Header*>(image);
    if (header.magic != Magic)
        return false;
    const uint64_t surfaceStart = sizeof(Header);
    // The sums are 64-bit so that huge counts cannot wrap around to a small total that would pass
    // the size test.
    const uint64_t groupStart = surfaceStart + uint64_t(header.surfaceCount) * sizeof(SurfaceRecord);
    const uint64_t indexStart = groupStart + uint64_t(header.groupCount) * sizeof(GroupRecord);
    const uint64_t recordStart = indexStart + uint64_t(header.imageCount) * sizeof(IndexEntry);
    if (recordStart > size)
        return false;

    const auto* surfaces = reinterpret_cast<const SurfaceRecord*>(image + surfaceStart);
    for (uint32_t i = 0; i < header.surfaceCount; ++i)
        if (!surfaces[i].path.IsWellFormed())
            return false;

    const auto groupOffsetOk = [&](uint64_t offset) {
        // 0 stands for no group. It cannot be mistaken for a record, since the header lies there.
        return offset == 0 || IsRecordOffset(offset, groupStart, header.groupCount, sizeof(GroupRecord));
    };
    const auto* groups = reinterpret_cast<const GroupRecord*>(image + groupStart);
    for (uint32_t i = 0; i < header.groupCount; ++i)
        if (!groups[i].name.IsWellFormed() || !groupOffsetOk(groups[i].parentOffset))
            return false;

    const auto* index = reinterpret_cast<const IndexEntry*>(image + indexStart);
    for (uint32_t i = 0; i < header.imageCount; ++i) {
        const IndexEntry& entry = index[i];
        if (!entry.name.IsWellFormed() || !groupOffsetOk(entry.groupOffset))
            return false;
        const uint64_t at = entry.recordOffset;
        // The fixed part has to fit before frameCount may be read from it; only then is the full
        // length known.
        if (at < recordStart || at % 4 != 0 || at + sizeof(ImageRecord) > size)
            return false;
        const auto& record = *reinterpret_cast<const ImageRecord*>(image + at);
        if (at + ImageRecord::SizeFor(record.frameCount) > size)
            return false;
        if (!record.name.IsWellFormed() || !groupOffsetOk(record.groupOffset))
            return false;
        if (!IsRecordOffset(record.surfaceOffset, surfaceStart, header.surfaceCount, sizeof(SurfaceRecord)))
            return false;
        // Frame lookups index the delay table with sequence entries.
        if (record.delayCount > MaxDelays || record.sequenceCount > MaxSequence)
            return false;
        // Only the first sequenceCount entries are tested, so the 0xFF that ends a short sequence
        // does no harm.
        for (int s = 0; s < record.sequenceCount; ++s)
            if (record.sequence[s] >= MaxDelays)
                return false;
    }
    return true;
}

} // namespace kx::core::teximage
