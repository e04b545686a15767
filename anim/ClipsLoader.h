#pragma once
// The process-wide clip image: read from "properties/clips.bindump" when that file exists, else compiled from
// "properties/clips.xml" or, without it, from every "clips/*.xml". Clips and their objects point into it.

#include "anim/ClipImage.h"
#include "anim/ClipImageBuilder.h"
#include "core/files/ContentFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx::misc::anim {

class CClipsLoader {
public:
    static constexpr const char* BindumpPath = "properties/clips.bindump";
    static constexpr const char* XmlPath = "properties/clips.xml";
    static constexpr const char16_t* FolderMask = u"clips/*.xml";

    // Created empty on first use; never destroyed, since clips anywhere may point into the image until exit.
    static CClipsLoader& Instance();

    // Releases the current image and reads a new one. Clips loaded from the old image must be gone.
    bool Load();
    // Writes an image compiled from XML in this run; false for one read from the file or a failed write.
    bool SaveBindump();
    const ClipBase* FindClip(const ClipId& id) const;
    const ClipBase* FindClip(std::string_view id) const;
    const ClipBase* FindClip(const char* id) const { return FindClip(std::string_view(id ? id : "")); }
    // One clip XML file from disk into the map; false when it cannot be read.
    bool LoadClipFile(const std::u16string& path, CClipImageBuilder::ClipMap& clips);

    const uint8_t* GetImage() const { return m_image; }
    size_t GetSize() const { return m_size; }
    uint32_t GetClipCount() const;
    bool IsCompiled() const { return m_compiled; }
    void Release();

private:
    CClipsLoader() = default;
    bool LoadBindump(core::CContentFile file);
    void BuildFromXml();

    const uint8_t* m_image = nullptr;
    size_t m_size = 0;
    // Compiled in this run, or a file whose missing hashes had to be filled into a copy.
    std::vector<uint64_t> m_owned;
    bool m_compiled = false;
    core::CContentFile m_file;
};

} // namespace kx::misc::anim
