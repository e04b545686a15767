#pragma once
// The process-wide particle image: every declared effect as a 384-byte record, sorted by id. Read from
// "properties/particles.bindump" when that file exists, else compiled from "properties/particle.xml" or, without it,
// from every "properties/particles/*.xml". Particle systems copy a record by id.

#include "anim/particles/ParticleDeclaration.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx::misc::anim {

class CParticlesLoader {
public:
    using ParticleDeclaration = anim::ParticleDeclaration;

    static constexpr const char* BindumpPath = "properties/particles.bindump";
    static constexpr const char16_t* XmlPath = u"properties/particle.xml";
    static constexpr const char16_t* FolderMask = u"properties/particles/*.xml";

    // Created empty on first use and never destroyed.
    static CParticlesLoader& Instance();

    // Releases the current image and reads a new one; always true (a damaged file leaves the store empty).
    bool Load();
    // Writes an image compiled from XML in this run; false for one read from the file or a failed write.
    bool SaveBindump();
    const ParticleDeclaration* Find(const ParticleId& id) const;
    const ParticleDeclaration* Find(std::string_view id) const { return Find(ParticleId(id)); }
    const ParticleDeclaration* Find(const char* id) const { return Find(std::string_view(id ? id : "")); }

    // The records of one XML text, appended in document order; source names it in the reader's log lines.
    static void ParseXml(const char* data, size_t size, std::vector<ParticleDeclaration>& out, std::string_view source);
    // The header and records of an image built from them, sorted by id.
    static std::vector<uint8_t> BuildImage(std::vector<ParticleDeclaration> records);
    // Whether bytes hold an image that can be read: our magic, a count matching the size and every string
    // terminated inside its field.
    static bool IsReadableImage(const uint8_t* bytes, size_t size);

    const uint8_t* GetImage() const { return m_image.empty() ? nullptr : m_image.data(); }
    size_t GetSize() const { return m_image.size(); }
    uint32_t GetCount() const;
    bool IsCompiled() const { return m_compiled; }
    void Release();

private:
    CParticlesLoader() = default;
    bool ParseFile(const std::u16string& path, std::vector<ParticleDeclaration>& out);
    const ParticleDeclaration* Records() const;

    // Always a copy, also of the file: comparing ids caches their hashes, which must not write into mapped bytes.
    std::vector<uint8_t> m_image;
    bool m_compiled = false;
};

} // namespace kx::misc::anim
