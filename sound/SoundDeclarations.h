#pragma once
// The sound declarations: one 352-byte record per declared sound, read from "properties/sounds.bindump"
// or compiled from "properties/sounds.xml". The audio manager builds its sound types from them.

#include "core/files/ContentFile.h"
#include "core/text/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kx::core {

// Stored byte for byte in the image (little-endian).
struct SoundDeclaration {
    kx::String<char, 120> file;
    kx::String<char, 88> id;
    kx::String<char, 88> groupTemplate;
    float balance;
    float volume;
    int32_t priority;
    int32_t repeat;
    int32_t maxConcurrent;
    uint32_t flags; // bit 0: load on demand
    float concurrentDelay;
    float speed;
};
static_assert(sizeof(SoundDeclaration) == 352);

class CSoundDeclarations {
public:
    static constexpr const char* BindumpPath = "properties/sounds.bindump";
    static constexpr const char* XmlPath = "properties/sounds.xml";
    static constexpr size_t HeaderSize = 8;
    static constexpr uint32_t FlagLoadOnDemand = 1;

    CSoundDeclarations() = default;
    CSoundDeclarations(const CSoundDeclarations&) = delete;
    CSoundDeclarations& operator=(const CSoundDeclarations&) = delete;

    // The image file when it is whole, else the XML (a damaged image is logged and set aside).
    bool Load();
    bool LoadXml(std::string_view path);
    // Writes an image compiled from XML in this run; false for one read from the file.
    bool WriteDump() const;
    void Release();

    const uint8_t* GetImage() const { return m_image; }
    size_t GetSize() const { return m_size; }
    bool IsCompiled() const { return m_owned != nullptr; }
    uint32_t GetCount() const;
    // Record i of a checked image, read in place.
    const SoundDeclaration& GetRecord(uint32_t index) const;
    // The line of record i in the XML it was compiled from in this run; 0 for records read from the image.
    int GetLine(uint32_t index) const;

    // Whether size bytes hold a usable image: the letters, a count that fits, and strings inside their
    // capacity and terminated.
    static bool IsWellFormed(const uint8_t* image, size_t size);
    // The records that an XML document declares, as image bytes (header included). source names the document in
    // the reports of values outside their range (XmlPath when empty); lines, when given, gets each record's line.
    static std::vector<uint8_t> Compile(const char* xml, size_t size, std::string_view source = {},
                                        std::vector<int>* lines = nullptr);

private:
    const uint8_t* m_image = nullptr;
    size_t m_size = 0;
    std::unique_ptr<uint64_t[]> m_owned;
    std::vector<int> m_lines;
    core::CContentFile m_file;
};

} // namespace kx::core
