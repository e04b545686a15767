#include "quest/QuestData.h"

#include "core/Singleton.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/SafeFile.h"
#include "core/settings/Settings.h"

#include <string_view>

// The image's writer is in QuestImageWriter.cpp, its reader in QuestImageReader.cpp.

namespace qe {

CQuestData& CQuestData::Instance() { return kx::core::TSingleton<CQuestData>::Instance(); }

CQuestData::~CQuestData() { Free(); }

void CQuestData::Free()
{
    m_file.Release();
    m_owned.clear();
    m_owned.shrink_to_fit();
    m_image = nullptr;
    m_size = 0;
    m_built = false;
}

bool CQuestData::SetImage(std::vector<uint8_t> image)
{
    Free();
    if (!Validate(image.data(), image.size())) {
        KX_LOG("quest", kx::diag::LogError, "quest image rejected: damaged or inconsistent");
        return false;
    }
    m_owned = std::move(image);
    m_image = m_owned.data();
    m_size = m_owned.size();
    m_built = true;
    return true;
}

void CQuestData::Load(const std::string& dumpPath, const std::string& xmlPath)
{
    Free();
    if (kx::core::CContentFile file = kx::core::CContentFile::Fetch(dumpPath)) {
        const uint8_t* bytes = file.Data();
        const size_t size = file.Size();
        if (size < 4 || (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24) != Magic) {
            kx::diag::ShowA("Error", "quest.bindump has incompatible version.");
            return;
        }
        if (Validate(bytes, size)) {
            m_image = bytes;
            m_size = size;
            m_built = false;
            m_file = std::move(file);
            return;
        }
        KX_LOG("quest", kx::diag::LogError, "%s is damaged: the quest is built from %s instead", dumpPath.c_str(),
               xmlPath.c_str());
    }
    kx::core::CSettings settings;
    settings.LoadXml(xmlPath);
    const kx::core::CSettingsGroup* document = settings.GetFirstChildRef();
    std::vector<uint8_t> image = document ? Build(*document) : std::vector<uint8_t>();
    if (image.empty() && !document) {
        // Without a document the image holds the magic word alone: no levels.
        image = {uint8_t(Magic), uint8_t(Magic >> 8), uint8_t(Magic >> 16), uint8_t(Magic >> 24)};
    }
    SetImage(std::move(image));
}

bool CQuestData::WriteDump(const std::string& path) const
{
    if (!m_image) {
        KX_LOG("quest", kx::diag::LogError, "%s not written: no quest image was built", path.c_str());
        return false;
    }
    if (!m_built) {
        KX_LOG("quest", kx::diag::LogInfo, "%s not written: the quest was read from that image", path.c_str());
        return false;
    }
    return kx::core::WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(m_image), m_size), "quest");
}

} // namespace qe
