#pragma once
// The process-wide texture declarations: the texture image, read from "properties/resources.bindump"
// or compiled from "properties/resources.xml", which the texture manager builds its surfaces and
// textures from.

#include "core/files/ContentFile.h"
#include "core/text/String.h"
#include "graphics/texture/TextureImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kx::core {

class CTextureDeclarations {
public:
    static constexpr const char* BindumpPath = "properties/resources.bindump";
    static constexpr const char* XmlPath = "properties/resources.xml";

    // Created empty on first use and never destroyed.
    static CTextureDeclarations& Instance();

    CTextureDeclarations() = default;
    CTextureDeclarations(const CTextureDeclarations&) = delete;
    CTextureDeclarations& operator=(const CTextureDeclarations&) = delete;

    // The binary image when the file exists (a damaged one leaves the declarations empty), else the XML.
    bool LoadBindump();
    bool BuildFromXml(std::string_view path);
    // Writes an image compiled in this run to BindumpPath; false for a loaded image.
    bool SaveBindump();
    void Release();

    // Where the surface of that path is used first, for a report about its file: "properties/resources.xml, line
    // 19: image \"coin\"" when the declarations were compiled in this run, the image alone from a binary image,
    // empty when no image uses it.
    std::string SurfaceUser(std::string_view path) const;

    const uint8_t* GetImage() const { return m_image; }
    size_t GetSize() const { return m_size; }
    bool IsOwned() const { return m_owned != nullptr; }

    // The ids of every image of the declarations (none without an image), in the index's order: the names a report
    // of an unknown image looks for the closest among.
    static std::vector<std::string_view> ImageIds(const uint8_t* image);
    // The index entry of the image of that name, or null (bisection over the sorted index).
    static const teximage::IndexEntry* FindImage(const uint8_t* image, std::string_view name);
    template <unsigned N>
    requires(N == 88) static const teximage::IndexEntry* FindImage(const uint8_t* image, const String<char, N>& name)
    {
        return FindImage(image, std::string_view(name.c_str(), name.length()));
    }

    static const teximage::Header& HeaderOf(const uint8_t* image)
    {
        return *reinterpret_cast<const teximage::Header*>(image);
    }
    static const teximage::SurfaceRecord* SurfaceStart(const uint8_t* image);
    static const teximage::GroupRecord* GroupStart(const uint8_t* image);
    static const teximage::IndexEntry* IndexStart(const uint8_t* image);
    static const teximage::FrameRect* Frames(const teximage::ImageRecord* record) { return record->Frames(); }
    static uint32_t SurfaceNumber(const uint8_t* image, const teximage::SurfaceRecord* record);
    template <class T>
    static const T* At(const uint8_t* image, uint32_t offset)
    {
        return reinterpret_cast<const T*>(image + offset);
    }

private:
    void Adopt(std::unique_ptr<uint64_t[]> block, size_t size);

    const uint8_t* m_image = nullptr;
    size_t m_size = 0;
    std::unique_ptr<uint64_t[]> m_owned;
    core::CContentFile m_file;
    std::unordered_map<std::string, std::string> m_surfaceUsers;
};

} // namespace kx::core
