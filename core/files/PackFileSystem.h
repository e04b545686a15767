#pragma once
// The virtual file system: files come from the archive "game.pack" (mapped once for the whole run) or from
// the game folder on disk, and in both places the variant under "!langs/<language>/" wins.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kx::core {

class CPackFileSystem {
public:
    using EnumCallback = void (*)(void* user, const char* name);

    static constexpr uint32_t PackMagic = 0x0150584B; // "KXP" and revision 1
    static constexpr size_t EntrySize = 128;
    static constexpr size_t HeaderSize = 12;
    static constexpr size_t MaxNameLength = 111;

    // The process-wide file system over "game.pack" in the working directory and the user's language.
    static CPackFileSystem& Instance();

    // An independent file system; language empty: none, no value: ask the user's language.
    CPackFileSystem(const std::string& packPath, std::optional<std::string> language);
    ~CPackFileSystem();
    CPackFileSystem(const CPackFileSystem&) = delete;
    CPackFileSystem& operator=(const CPackFileSystem&) = delete;

    // The file's bytes and their count, or null when it is found nowhere. Pair with ReleaseFile.
    const uint8_t* GetFile(const char* name, size_t& size);
    void ReleaseFile(const void* address);
    bool Exists(const char* name);
    bool FileExists(const char* name) { return Exists(name); }
    bool IsLanguageFile(const char* name);
    // Whether the archive holds the file (its language variant or the common one), which then wins over the disk.
    bool InArchive(const char* name);
    void EnumFiles(const char* mask, EnumCallback callback, void* user);

    bool HasArchive() const { return m_base != nullptr; }
    // An archive was there but failed its checks (then no file comes from it).
    bool WasRefused() const { return m_refused; }
    const char* GetLanguage() const { return m_language; }
    // "!langs/<language>/", the folder whose files win over the common ones; empty without a language.
    std::string LanguageFolder() const;

private:
    struct Range {
        uint32_t first = 0;
        uint32_t end = 0;
        bool empty() const { return first >= end; }
    };

    bool Validate();
    const uint8_t* Entry(uint32_t index) const;
    // Index of the entry named exactly name inside the range, or -1.
    int64_t Find(Range range, const char* name, size_t length) const;
    // The run of entries whose names begin with mask.
    Range MaskSearch(const char* mask, size_t length) const;
    bool LanguageName(const char* name, std::string& out) const;
    const uint8_t* FromArchive(int64_t index, size_t& size) const;

    char m_language[64] = {};
    bool m_hasLanguage = false;
    bool m_refused = false;
    Range m_languageRange;
    const uint8_t* m_base = nullptr;
    size_t m_size = 0;
    uint32_t m_count = 0;
};

} // namespace kx::core
