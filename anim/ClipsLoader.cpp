#include "anim/ClipsLoader.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/FileUtils.h"
#include "core/files/MappedFiles.h"
#include "core/files/RewriteDamagedDump.h"
#include "core/files/SafeFileWriter.h"
#include "core/files/UserFolders.h"
#include "core/settings/Settings.h"
#include "core/text/TextConversion.h"
#include "graphics/texture/NameImage.h"

#include <cstring>

namespace kx::misc::anim {

namespace {

constexpr const char* Channel = "anim";
constexpr const char* WrongImageText =
    "'properties/clips.bindump' has wrong format version or is corrupted.\nSupported format: %i, format in bindump: %i";

bool IsGroupsFile(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return path.compare(slash == std::u16string::npos ? 0 : slash + 1, std::u16string::npos, u"groups.xml") == 0;
}

} // namespace

CClipsLoader& CClipsLoader::Instance()
{
    static CClipsLoader* loader = new CClipsLoader();
    return *loader;
}

void CClipsLoader::Release()
{
    m_owned.clear();
    m_owned.shrink_to_fit();
    m_file.Release();
    m_image = nullptr;
    m_size = 0;
    m_compiled = false;
}

uint32_t CClipsLoader::GetClipCount() const
{
    uint32_t count = 0;
    if (m_image)
        std::memcpy(&count, m_image + 4, 4);
    return count;
}

bool CClipsLoader::Load()
{
    Release();
    core::CContentFile file = core::CContentFile::FetchDump(BindumpPath, XmlPath);
    const bool present = bool(file);
    if (!file || !LoadBindump(std::move(file))) {
        BuildFromXml();
        // A damaged image of ours is written again, so that the next start does not report it again.
        if (present && m_compiled && m_image)
            core::RewriteDamagedDump(BindumpPath, XmlPath,
                                     std::string_view(reinterpret_cast<const char*>(m_image), m_size), Channel);
    }
    KX_LOG(Channel, diag::LogInfo, "Clips loaded");
    return true;
}

// False only when the XML should be read in place of the file.
bool CClipsLoader::LoadBindump(core::CContentFile file)
{
    uint32_t magic = 0;
    if (file.Size() >= 4)
        std::memcpy(&magic, file.Data(), 4);
    if (magic != ClipImageMagic) {
        // Another revision: no clips for this run, as the file's owner decided to ship that file.
        diag::ShowFormatA("Error", WrongImageText, ClipImageRevision, int(magic >> 24));
        return true;
    }
    bool hashesMissing = false;
    if (!IsWellFormedClipImage(file.Data(), file.Size(), hashesMissing)) {
        // Our revision but damaged: reading it would run past its records, so the XML sources are used instead.
        diag::ShowFormatA("Error", WrongImageText, ClipImageRevision, int(magic >> 24));
        return false;
    }
    if (hashesMissing) {
        // Comparing ids caches their hashes, which must not happen on bytes the file system may map read-only; a wrong
        // hash would make the clip impossible to find.
        m_owned.assign((file.Size() + 7) / 8, 0);
        std::memcpy(m_owned.data(), file.Data(), file.Size());
        FillClipImageHashes(reinterpret_cast<uint8_t*>(m_owned.data()), file.Size());
        m_image = reinterpret_cast<const uint8_t*>(m_owned.data());
        m_size = file.Size();
        return true;
    }
    m_image = file.Data();
    m_size = file.Size();
    m_file = std::move(file);
    return true;
}

void CClipsLoader::BuildFromXml()
{
    CClipImageBuilder::ClipMap clips;
    // The file is optional: a game may keep its clips in the folder, or have none.
    const bool declared = core::CContentFile::Exists(XmlPath);
    if (!declared)
        KX_LOG(Channel, diag::LogInfo, "no %s (optional): the clips are read from clips/*.xml", XmlPath);
    if (!declared || !LoadClipFile(u"properties/clips.xml", clips)) {
        std::vector<std::u16string> files;
        EnumDirectory(files, FolderMask);
        KX_LOG(Channel, diag::LogTrace, "Found %i clips", int(files.size()));
        for (const std::u16string& path : files)
            if (!IsGroupsFile(path))
                LoadClipFile(path, clips);
    }
    m_owned = CClipImageBuilder::BuildImage(clips, m_size);
    m_image = reinterpret_cast<const uint8_t*>(m_owned.data());
    m_compiled = true;
}

bool CClipsLoader::LoadClipFile(const std::u16string& path, CClipImageBuilder::ClipMap& clips)
{
    const std::string name = misc::WideToUtf8(path);
    size_t size = 0;
    const void* data = core::MapFileW(path, size);
    if (!data) {
        KX_LOG(Channel, diag::LogError, "Can't load clip: '%s'", name.c_str());
        return false;
    }
    if (!core::CSettings::FitsPropertyLimit(name, size, Channel)) {
        core::UnmapFile(data);
        return false;
    }
    CClipImageBuilder::Parse(static_cast<const char*>(data), size, clips, name);
    core::UnmapFile(data);
    KX_LOG(Channel, diag::LogTrace, "Loaded clip: '%s'", name.c_str());
    return true;
}

bool CClipsLoader::SaveBindump()
{
    if (!m_compiled || !m_image)
        return false;
    // A game whose clips are all in the "clips" folder may have no "properties" folder yet.
    core::CreateOwnerOnlyTree("properties");
    return core::WriteFileSafely(BindumpPath, std::string_view(reinterpret_cast<const char*>(m_image), m_size),
                                 Channel);
}

const ClipBase* CClipsLoader::FindClip(const ClipId& id) const { return FindClip(id.view()); }

const ClipBase* CClipsLoader::FindClip(std::string_view id) const
{
    const uint32_t count = GetClipCount();
    if (count == 0 || id.size() >= ClipId::Capacity)
        return nullptr;
    const auto* index = reinterpret_cast<const ClipIndexEntry*>(m_image + 8);
    const uint16_t hash = ClipIdHash(id);
    int64_t low = 0, high = int64_t(count) - 1;
    while (low <= high) {
        const int64_t mid = (low + high) / 2;
        if (ClipIdEquals(index[mid].id, id, hash))
            return reinterpret_cast<const ClipBase*>(m_image + index[mid].offset);
        if (graphics::CompareNameText(index[mid].id.view(), id) > 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

} // namespace kx::misc::anim
