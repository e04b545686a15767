/*
 * Serves the bytes of files by name, from one mapped archive first and from the disk after it. The
 * constructor maps the archive, lets Validate accept or drop it, then settles the language and
 * finds the run of entries under its folder. Look-ups are binary searches over the sorted
 * directory: Find for an exact name, MaskSearch for a prefix. GetFile returns a pointer into the
 * archive's mapping or a separate view from MapFileA, and ReleaseFile tells the two apart by
 * address. Pointers into the archive end with the object that gave them.
 */
#include "core/files/PackFileSystem.h"

#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"
#include "core/files/FileUtils.h"
#include "core/files/MappedFiles.h"
#include "core/text/String.h"

#include <cstring>

namespace kx::core {

namespace {

constexpr const char* Channel = "gamepack";
constexpr const char* LangsFolder = "!langs";
// A language name of a file must leave room in the 112-character name of an archive entry.
constexpr size_t MaxLanguageNameLength = 110;

// Built byte by byte, so fields are little-endian on any host and need no alignment: the bytes 4B
// 58 50 01 read as 0x0150584B, which is PackMagic.
uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Entries are kx::String<char, 112> images: their stored hash is the fixed-capacity string hash.
uint16_t NameHash(const char* text, size_t length) { return kx::detail::StringHash(text, length, 1); }

// Entry fields.
uint16_t EntryLength(const uint8_t* e) { return ReadU16(e); }
uint16_t EntryHash(const uint8_t* e) { return ReadU16(e + 4); }
// The name fills bytes 8 to 119, up to the data size at 120: 111 characters and a terminator.
const char* EntryName(const uint8_t* e) { return reinterpret_cast<const char*>(e + 8); }
uint32_t EntryDataSize(const uint8_t* e) { return ReadU32(e + 120); }
uint32_t EntryDataOffset(const uint8_t* e) { return ReadU32(e + 124); }

// strcmp order over unsigned bytes, for texts without embedded zeros.
int CompareNames(const char* a, size_t la, const char* b, size_t lb)
{
    const int c = std::memcmp(a, b, la < lb ? la : lb);
    if (c)
        return c < 0 ? -1 : 1;
    // After an equal common part the shorter name sorts first, so "a/b" stands before "a/bc".
    // MaskSearch needs this: a mask never sorts after a name that begins with it.
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

} // namespace

CPackFileSystem& CPackFileSystem::Instance()
{
    // Lives for the whole process: files handed out point into the archive's mapping.
    static CPackFileSystem* fs = new CPackFileSystem("game.pack", std::nullopt);
    return *fs;
}

CPackFileSystem::CPackFileSystem(const std::string& packPath, std::optional<std::string> language)
{
    size_t size = 0;
    // Always mapped: the archive can be large and is only touched where files are read.
    if (const void* view = MapFileA(packPath.c_str(), size, 0)) {
        // Validate reads through both members, so they are set before its verdict and cleared
        // again on a refusal, which sends later look-ups to the disk.
        m_base = static_cast<const uint8_t*>(view);
        m_size = size;
        if (!Validate()) {
            KX_LOG(Channel, diag::LogError, "game.pack is invalid");
            m_refused = true;
            UnmapFile(view);
            m_base = nullptr;
            m_size = 0;
            // Validate stores the count before it checks the entries, so a refusal midway leaves
            // it set.
            m_count = 0;
        }
    }

    bool ok = false;
    if (language) {
        // The text must fit m_language with its terminator, so at most 63 characters. An empty or
        // longer one means no language; the user's preference is not asked for instead.
        ok = !language->empty() && language->size() < sizeof(m_language);
        if (ok)
            std::memcpy(m_language, language->c_str(), language->size() + 1);
    } else {
        ok = GetCurrentUserPreferredLanguage(m_language);
    }
    if (ok && m_language[0]) {
        KX_LOG(Channel, diag::LogInfo, "User preferred language: %s", m_language);
        m_hasLanguage = true;
        if (m_base) {
            std::string prefix = std::string(LangsFolder) + "/" + m_language + "/";
            m_languageRange = MaskSearch(prefix.c_str(), prefix.size());
            if (m_languageRange.empty()) {
                // "pt-BR" falls back to the folder of "pt".
                if (char* dash = std::strchr(m_language, '-')) {
                    *dash = 0;
                    // The cut is made in m_language itself, so GetLanguage and the language paths
                    // on disk also use "pt" from here on.
                    prefix = std::string(LangsFolder) + "/" + m_language + "/";
                    m_languageRange = MaskSearch(prefix.c_str(), prefix.size());
                }
            }
        }
    } else {
        KX_LOG(Channel, diag::LogInfo, "GetCurrentUserPreferredLanguage() returned false");
        m_language[0] = 0;
        m_hasLanguage = false;
    }
}

CPackFileSystem::~CPackFileSystem()
{
    if (m_base)
        UnmapFile(m_base);
}

// Nothing in the archive is trusted: the header, the directory, every name and every data slice must lie inside
// the file, names must be terminated and hashed as the look-up expects, and the directory must be sorted for the
// binary searches.
bool CPackFileSystem::Validate()
{
    if (m_size < HeaderSize)
        return false;
    // The header holds the magic at 0, the entry count at 4 and the whole file's size at 8, so an
    // archive cut short or grown is refused.
    if (ReadU32(m_base) != PackMagic || ReadU32(m_base + 8) != m_size)
        return false;
    const uint64_t count = ReadU32(m_base + 4);
    // The sum is 64-bit and cannot wrap for a 32-bit count. One entry needs 12 + 128 = 140 bytes.
    // Once this holds, Entry(i) stays inside the mapping for each i below the count.
    if (HeaderSize + count * EntrySize > m_size)
        return false;
    m_count = uint32_t(count);
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint8_t* e = Entry(i);
        const size_t length = EntryLength(e);
        const char* name = EntryName(e);
        // The length is checked before it serves as an index. The first zero must stand exactly at
        // that length, so that strlen on the name agrees with the stored length.
        if (length > MaxNameLength || name[length] != 0 || std::memchr(name, 0, length))
            return false;
        // Find compares hashes before bytes, so an entry with a different hash could not be found
        // by its name.
        if (EntryHash(e) != NameHash(name, length))
            return false;
        // Added in 64 bits, so a large offset cannot wrap past the check; a slice may end exactly
        // at the end of the file.
        if (uint64_t(EntryDataOffset(e)) + EntryDataSize(e) > m_size)
            return false;
        if (i > 0) {
            // Equal neighbours pass, since just a descending pair is refused. Among duplicates,
            // Find returns whichever its probes meet first.
            const uint8_t* prev = Entry(i - 1);
            if (CompareNames(EntryName(prev), EntryLength(prev), name, length) > 0)
                return false;
        }
    }
    return true;
}

const uint8_t* CPackFileSystem::Entry(uint32_t index) const { return m_base + HeaderSize + size_t(index) * EntrySize; }

int64_t CPackFileSystem::Find(Range range, const char* name, size_t length) const
{
    if (range.empty() || length > MaxNameLength)
        return -1;
    const uint16_t hash = NameHash(name, length);
    uint32_t lo = range.first;
    uint32_t hi = range.end; // half-open
    // For the range [4, 8) the first probe is 6: a name sorting before that entry leaves [4, 6), a
    // name sorting after it leaves [7, 8).
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint8_t* e = Entry(mid);
        // Equal entries are found by length and stored hash before any byte is compared.
        if (EntryLength(e) == length && EntryHash(e) == hash && std::memcmp(EntryName(e), name, length) == 0)
            return mid;
        // The directory is ordered by name alone, so a differing hash or length rules out a match
        // but does not choose the half.
        if (CompareNames(EntryName(e), EntryLength(e), name, length) > 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return -1;
}

CPackFileSystem::Range CPackFileSystem::MaskSearch(const char* mask, size_t length) const
{
    // Names that begin with the mask follow each other in a sorted directory: the run starts at the first
    // name not ordered before the mask.
    uint32_t lo = 0;
    uint32_t hi = m_count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint8_t* e = Entry(mid);
        if (CompareNames(EntryName(e), EntryLength(e), mask, length) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // With "a/x", "b/x", "b/y", "c" and the mask "b/", the search stops at 1 and the loop moves
    // the end to 3. Without a match the range stays empty.
    Range range{lo, lo};
    while (range.end < m_count) {
        const uint8_t* e = Entry(range.end);
        // The length test comes first so that memcmp does not read past a name shorter than the
        // mask.
        if (EntryLength(e) < length || std::memcmp(EntryName(e), mask, length) != 0)
            break;
        ++range.end;
    }
    return range;
}

std::string CPackFileSystem::LanguageFolder() const
{
    return m_hasLanguage ? std::string(LangsFolder) + "/" + m_language + "/" : std::string();
}

bool CPackFileSystem::LanguageName(const char* name, std::string& out) const
{
    if (!m_hasLanguage)
        return false;
    out.assign(LanguageFolder()).append(name);
    return true;
}

const uint8_t* CPackFileSystem::FromArchive(int64_t index, size_t& size) const
{
    // The index must come from a successful Find, as -1 is not checked here. Validate has already
    // bounded the slice, which is returned without a copy.
    const uint8_t* e = Entry(uint32_t(index));
    size = EntryDataSize(e);
    return m_base + EntryDataOffset(e);
}

const uint8_t* CPackFileSystem::GetFile(const char* name, size_t& size)
{
    if (!name)
        return nullptr;
    const size_t length = std::strlen(name);
    std::string langName;
    const bool hasLangName = LanguageName(name, langName);
    if (m_base) {
        if (hasLangName && !m_languageRange.empty() && langName.size() <= MaxLanguageNameLength) {
            const int64_t i = Find(m_languageRange, langName.c_str(), langName.size());
            if (i >= 0)
                return FromArchive(i, size);
        }
        // A common file in the archive is taken before the disk is tried, so it also wins over a
        // language variant on disk.
        const int64_t i = Find(Range{0, m_count}, name, length);
        if (i >= 0)
            return FromArchive(i, size);
    }
    if (hasLangName)
        if (const void* p = MapFileA(langName.c_str(), size))
            return static_cast<const uint8_t*>(p);
    // Views from disk hold one of the MaxMappedFiles slots until ReleaseFile. The size is written
    // just on success.
    return static_cast<const uint8_t*>(MapFileA(name, size));
}

void CPackFileSystem::ReleaseFile(const void* address)
{
    const auto* p = static_cast<const uint8_t*>(address);
    // The archive's mapping is shared by the files handed out from it, so releasing one of them
    // must not unmap it; the destructor does that.
    if (!p || (m_base && p >= m_base && p <= m_base + m_size))
        return;
    UnmapFile(address);
}

bool CPackFileSystem::InArchive(const char* name)
{
    if (!name || !m_base)
        return false;
    std::string langName;
    // LanguageName must run first, because it fills langName for the tests after it.
    if (LanguageName(name, langName) && !m_languageRange.empty() && langName.size() <= MaxLanguageNameLength &&
        Find(m_languageRange, langName.c_str(), langName.size()) >= 0)
        return true;
    return Find(Range{0, m_count}, name, std::strlen(name)) >= 0;
}

bool CPackFileSystem::Exists(const char* name)
{
    if (!name)
        return false;
    if (InArchive(name))
        return true;
    std::string langName;
    if (LanguageName(name, langName) && FileAccessA(langName.c_str()) == 0)
        return true;
    return FileAccessA(name) == 0;
}

bool CPackFileSystem::IsLanguageFile(const char* name)
{
    std::string langName;
    if (!name || !LanguageName(name, langName))
        return false;
    if (m_base) {
        if (langName.size() <= MaxLanguageNameLength && Find(m_languageRange, langName.c_str(), langName.size()) >= 0)
            return true;
        // Follows GetFile's order: a common file in the archive would be served before a variant
        // on disk, so the answer is no.
        if (Find(Range{0, m_count}, name, std::strlen(name)) >= 0)
            return false;
    }
    return FileAccessA(langName.c_str()) == 0;
}

void CPackFileSystem::EnumFiles(const char* mask, EnumCallback callback, void* user)
{
    if (!callback)
        return;
    const size_t length = mask ? std::strlen(mask) : 0;
    if (!m_base) {
        // An empty or null mask lists nothing without an archive, but lists every entry with one.
        // With an archive the disk is not searched.
        if (length)
            misc::EnumFolderFiles(mask, callback, user);
        return;
    }
    const Range range = length ? MaskSearch(mask, length) : Range{0, m_count};
    // Names are validated as terminated inside their entries.
    for (uint32_t i = range.first; i < range.end; ++i)
        callback(user, EntryName(Entry(i)));
}

} // namespace kx::core
