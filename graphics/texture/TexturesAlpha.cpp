/*
 * Answers whether a pixel of a named texture is opaque, reading a table kept in memory exactly as
 * it lies in the file. Load checks the marker and the structure once and drops a file that fails,
 * so a query can follow counts and offsets without checking them again. A query finds the entry by
 * binary search over the names, then walks its runs up to the pixel. With no table loaded, every
 * query answers false.
 */
#include "graphics/texture/TexturesAlpha.h"

#include "core/diag/Logger.h"
#include "graphics/texture/NameImage.h"
#include "graphics/texture/Texture.h"

#include <cstring>

namespace kx::graphics {

namespace {

constexpr const char* FilePath = "properties/texturesalpha.bindump";

// Laid over the file's bytes in place, so field order and sizes are the file format and must not
// change on their own.
struct AlphaEntry {
    NameImage<88> name;
    uint16_t width;
    uint16_t height;
    uint32_t runOffset;
    uint32_t runLength;
    uint8_t uniform;
    uint8_t uniformOpacity;
    uint8_t scanOrder;
    uint8_t reserved;
};
static_assert(sizeof(AlphaEntry) == CTexturesAlpha::EntrySize);

uint32_t ReadLE32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// Entries and run data must lie inside the file, and every name must be terminated within its field.
bool CTexturesAlpha::IsWellFormed(const uint8_t* bytes, size_t size)
{
    // The entries are read through a cast pointer and hold 32-bit fields, hence the alignment
    // test.
    if (!bytes || size < CTexturesAlpha::HeaderSize || reinterpret_cast<uintptr_t>(bytes) % 4 != 0)
        return false;
    // Held in 64 bits so that a huge count cannot wrap the size sum below and pass as small.
    const uint64_t count = ReadLE32(bytes + 4);
    if (CTexturesAlpha::HeaderSize + count * CTexturesAlpha::EntrySize > size)
        return false;
    const auto* entries = reinterpret_cast<const AlphaEntry*>(bytes + CTexturesAlpha::HeaderSize);
    for (uint64_t i = 0; i < count; ++i) {
        const AlphaEntry& e = entries[i];
        if (!e.name.IsWellFormed())
            return false;
        // A uniform entry is answered without its runs, so its offset and length are not checked.
        if (!e.uniform && uint64_t(e.runOffset) + e.runLength > size)
            return false;
    }
    return true;
}

CTexturesAlpha& CTexturesAlpha::Instance()
{
    // Allocated once and never destroyed, so it stays usable while other statics are being torn
    // down.
    static CTexturesAlpha* table = [] {
        auto* t = new CTexturesAlpha();
        t->Load();
        return t;
    }();
    return *table;
}

void CTexturesAlpha::Load()
{
    m_file = core::CContentFile::Fetch(FilePath, true);
    if (!m_file)
        return;
    // A file too short to hold the marker counts as marker 0, which fails the comparison below.
    const uint32_t magic = m_file.Size() >= 4 ? ReadLE32(m_file.Data()) : 0;
    if (magic != Magic || !IsWellFormed(m_file.Data(), m_file.Size())) {
        KX_LOG("textures_alpha", diag::LogError,
               "Textures alpha bindump is corrupted or has another version. Current revision: %u, bindump's revision%u",
               1u, magic >> 24);
        m_file.Release();
    }
}

bool CTexturesAlpha::IsPixelOpaque(std::string_view name, int x, int y) const
{
    return m_file && IsPixelOpaqueIn(m_file.Data(), name, x, y);
}

bool CTexturesAlpha::IsPixelOpaque(const CTexture& texture, int x, int y) const
{
    const auto* record = texture.GetRecord();
    return IsPixelOpaque(record ? record->name.View() : std::string_view(), x, y);
}

// Expects bytes that passed IsWellFormed and entries in ascending CompareNameText order.
bool CTexturesAlpha::IsPixelOpaqueIn(const uint8_t* base, std::string_view name, int x, int y)
{
    if (name.size() > NameImage<88>::MaxLength)
        return false;
    const uint32_t count = ReadLE32(base + 4);
    const auto* entries = reinterpret_cast<const AlphaEntry*>(base + HeaderSize);
    const uint16_t hash = HashNameText(name);

    const AlphaEntry* found = nullptr;
    if (count > 0) {
        int64_t lo = 0, hi = int64_t(count) - 1;
        if (hi > 0) {
            while (lo <= hi) {
                const int64_t mid = (lo + hi) / 2;
                if (entries[mid].name.Equals(name, hash)) {
                    found = &entries[mid];
                    break;
                }
                if (CompareNameText(entries[mid].name.View(), name) > 0)
                    hi = mid - 1;
                else
                    lo = mid + 1;
            }
        }
        // A table of one entry skips the loop above and is compared here, with lo still 0.
        if (!found && lo < int64_t(count) && entries[lo].name.Equals(name, hash))
            found = &entries[lo];
    }
    if (!found)
        return false;
    if (found->uniform)
        return found->uniformOpacity != 0;

    // Scan order 1 counts along rows, the others along columns: in a 4x3 texture pixel (1, 2) is
    // number 4*2+1 = 9 or 3*1+2 = 5.
    const int64_t index = found->scanOrder == 1 ? int64_t(found->width) * y + x : int64_t(found->height) * x + y;
    if (index < 0)
        return false;
    const uint8_t* runs = base + found->runOffset;
    int64_t total = 0;
    for (uint32_t i = 0; i + 2 <= found->runLength; i += 2) {
        uint16_t run;
        std::memcpy(&run, runs + i, 2);
        // The low 15 bits are the run's length and the top bit its opacity. With runs 0x0003 and
        // 0x8002, pixel 3 is not below the first total, 3, but is below the second, 5, so it is
        // opaque. A pixel past the last run is transparent.
        total += run & 0x7FFF;
        if (total > index)
            return (run & 0x8000) != 0;
    }
    return false;
}

} // namespace kx::graphics
