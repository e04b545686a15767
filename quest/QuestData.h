#pragma once
// The quest as one flat binary image ("properties/quest.bindump"), built from "properties/quest.xml" when no image
// file exists or the image is older than the XML, from which the game builds the one level it plays. The image is
// checked in full before use: a damaged one is dropped (the XML is used instead, and written over it) and never read
// out of bounds. A quest read from its XML has its attributes, scripts, object types, ids and areas checked, each
// fault named once at its line.

#include "core/files/ContentFile.h"
#include "core/settings/Settings.h"
#include "quest/Level.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qe {

class CQuestData {
public:
    static constexpr uint32_t Magic = 0xE9BCA601;
    static constexpr const char* DumpPath = "properties/quest.bindump";
    static constexpr const char* XmlPath = "properties/quest.xml";

    static CQuestData& Instance();
    CQuestData() = default;
    ~CQuestData();
    CQuestData(const CQuestData&) = delete;
    CQuestData& operator=(const CQuestData&) = delete;

    // The image file when there is one (a wrong magic word leaves no image, a damaged one falls back to the XML),
    // else the image built from the XML. With faults ToCaller, an XML that cannot be read whole is left out and its
    // reason left to the caller (GetXmlLoad).
    void Load(const std::string& dumpPath = DumpPath, const std::string& xmlPath = XmlPath,
              kx::core::CSettings::Faults faults = kx::core::CSettings::Faults::Said);
    // The ids of the image's levels, in order.
    std::vector<std::string> GetLevelIds() const;
    // A new level from the image; null without an image or without a level of that id.
    CLevelPtrT CreateLevel(const char* id) const;
    // Only an image built here is written (the file's own is never rewritten over itself).
    bool WriteDump(const std::string& path = DumpPath) const;

    // The image of a quest document's settings tree; empty (after a log line) when the document does not fit the
    // format.
    static std::vector<uint8_t> Build(const kx::core::CSettingsGroup& root);
    // Whether bytes hold a whole, consistent image: every length, count, slot and id inside its record.
    static bool Validate(const uint8_t* bytes, size_t size);
    // Takes a built image (after the same check); false and no image when it fails.
    bool SetImage(std::vector<uint8_t> image);

    // How the XML read at the last Load went (nothing to say when the image file was used): one not well-formed
    // gives the levels up to the element left open, one that could not be read none.
    const kx::core::CSettings::LoadReport& GetXmlLoad() const { return m_xmlLoad; }

    const uint8_t* GetImage() const { return m_image; }
    size_t GetSize() const { return m_size; }
    bool IsBuilt() const { return m_built; }

private:
    void Free();

    const uint8_t* m_image = nullptr;
    size_t m_size = 0;
    bool m_built = false;
    std::vector<uint8_t> m_owned;
    kx::core::CContentFile m_file; // the binary image, read in place
    kx::core::CSettings::LoadReport m_xmlLoad;
};

} // namespace qe
