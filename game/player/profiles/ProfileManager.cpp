/*
 * Owns the player profiles, tracks the current one and keeps them all in one document in the saves
 * folder. The folder must be set before Save, which writes nothing without it. Load hands each
 * candidate document to ReadDocument, which rebuilds the list and then selects the current
 * profile. Selecting through MakeCurrent also switches the game options to that profile's guid.
 * Deleted and cleared profiles move to m_removed, so pointers to them stay valid.
 */
#include "game/player/profiles/ProfileManager.h"

#include "core/Singleton.h"

#include "core/diag/Logger.h"
#include "core/files/FileFunctions.h"
#include "core/files/FileUtils.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlWriter.h"
#include "game/player/SaveNotice.h"
#include "game/player/options/GameOptions.h"
#include "game/player/profiles/ProfileNames.h"
#include "game/player/profiles/SavesFile.h"
#include "game/player/profiles/ScriptText.h"

#include <algorithm>
#include <iterator>

namespace game {

CProfileManager& CProfileManager::Instance() { return kx::core::TSingleton<CProfileManager>::Instance(); }

void CProfileManager::SetSavesFolder(const std::u16string& folder)
{
    m_savesFolder = folder;
    if (!kx::misc::FileExists(folder))
        kx::misc::CreateDirectoryTree(folder);
}

// Returns the first match in list order. Nothing here forces names to be unique, so a later
// profile with a matching name is not reachable by name.
CProfile* CProfileManager::Find(const std::u16string& name)
{
    for (CProfile& profile : m_profiles)
        if (ProfileNamesMatch(profile.GetName(), name))
            return &profile;
    return nullptr;
}

const CProfile* CProfileManager::GetProfile(const std::u16string& name) const
{
    // The cast only lets the const lookup share Find, which changes nothing itself.
    return const_cast<CProfileManager*>(this)->Find(name);
}

const CProfile* CProfileManager::GetProfile(unsigned index) const
{
    // The index is unsigned, so a negative number converted by a caller becomes a huge one and
    // also gives null.
    if (index >= m_profiles.size())
        return nullptr;
    return &*std::next(m_profiles.begin(), index);
}

// The options are looked up by guid, so the profile must already have its final guid. The options
// singleton is created on first use, which needs the game's constants loaded.
void CProfileManager::MakeCurrent(CProfile& profile)
{
    m_current = &profile;
    CGameOptions::Instance().SelectProfileOptions(profile.GetGUID());
}

CProfile* CProfileManager::CreateProfile(const std::u16string& name, bool select)
{
    CProfile& profile = m_profiles.emplace_back(name);
    if (select)
        MakeCurrent(profile);
    return &profile;
}

void CProfileManager::DeleteProfile(const std::u16string& name)
{
    CProfile* profile = Find(name);
    if (!profile)
        return;
    // Taken while the profile is still at hand; the name is empty when the guid could not name a
    // file, and then nothing is deleted.
    const std::u16string file = profile->GetSaveFileName(m_savesFolder);
    if (!file.empty())
        kx::core::DeleteFile(file);
    // The removed element itself, whatever the letter case of the name asked for.
    if (m_current == profile)
        m_current = nullptr;
    // Searches by address, because a search by name could stop at another profile with a matching
    // name.
    const auto it =
        std::find_if(m_profiles.begin(), m_profiles.end(), [profile](const CProfile& p) { return &p == profile; });
    // Splicing moves the list node without copying or destroying the profile, so pointers handed
    // out by GetProfile or CreateProfile do not dangle.
    m_removed.splice(m_removed.end(), m_profiles, it);
}

// Save files and options go by guid, so both stay with the profile under its new name. An unknown
// old name does nothing.
void CProfileManager::Rename(const std::u16string& oldName, const std::u16string& newName)
{
    if (CProfile* profile = Find(oldName))
        profile->SetName(newName);
}

// Empties the list in memory only; save files on disk stay.
void CProfileManager::Clear()
{
    m_current = nullptr;
    m_removed.splice(m_removed.end(), m_profiles);
}

// An unknown name falls back to the first profile; with an empty list the current one stays as it
// was.
void CProfileManager::SetCurrentProfile(const std::u16string& name)
{
    if (CProfile* profile = Find(name))
        MakeCurrent(*profile);
    else if (!m_profiles.empty())
        m_current = &m_profiles.front();
}

// An index past the end leaves the current profile unchanged.
void CProfileManager::SetCurrentProfile(unsigned index)
{
    if (index < m_profiles.size())
        MakeCurrent(*std::next(m_profiles.begin(), index));
}

CSavesFile CProfileManager::Files() const { return CSavesFile(kx::core::NarrowPath(m_savesFolder)); }

bool CProfileManager::Save() const
{
    if (m_savesFolder.empty())
        return NothingSaved("the profiles");
    kx::misc::CXmlWriter writer(true);
    {
        // The inner block ends the root element's lifetime before the writer is passed to Write.
        kx::misc::CXmlElement root(writer, "Profiles");
        // Twice on purpose: readers of old take the first (the name), the guid follows.
        WriteScriptWide(root, "current_profile_name", m_current ? m_current->GetName() : std::u16string());
        root.Attr("current_profile_name", m_current ? m_current->GetGUID() : std::u16string());
        for (const CProfile& profile : m_profiles) {
            kx::misc::CXmlElement element(root, "profile");
            profile.SaveXml(element);
        }
    }
    const CSavesFile files = Files();
    if (files.Write(writer))
        return true;
    NoteSaveFailure(files.Folder());
    return false;
}

void CProfileManager::Load()
{
    // The document that matched its checksum is checked and read in one pass; the saves file says what it does with
    // one that cannot be taken, and the profiles are those of the one it took last.
    const CSavesFile::Contents contents = Files().Read([this](const std::string& bytes, const std::string& source) {
        // An empty problem text tells the saves file that the document was accepted; any other
        // text is the reason it was refused.
        std::string problem;
        ReadDocument(bytes, source, &problem);
        return problem;
    });
    // Whenever what loads is not what was last written (the backup, or nothing), the scripts can tell the
    // player; the flag stays until a script clears it.
    m_corrupt = m_corrupt || contents.damaged;
    // With no usable document, profiles and settings tree are both emptied, so nothing of an
    // earlier load or a refused document remains.
    if (contents.source == CSavesFile::Source::None) {
        Clear();
        while (!GetChildren().empty())
            RemoveChild(GetChildren().back().get());
    }
}

bool CProfileManager::ReadDocument(const std::string& bytes, std::string_view source, std::string* why)
{
    // The old profiles and tree go before parsing, so a document that fails to parse leaves no
    // profiles, not the previous ones.
    Clear();
    while (!GetChildren().empty())
        RemoveChild(GetChildren().back().get());
    if (std::string problem = LoadWrittenXml(bytes, source); !problem.empty()) {
        if (why)
            *why = std::move(problem);
        return false;
    }
    const kx::core::CSettingsGroup& root = GetChild("Profiles");
    for (const auto& child : root.GetChildren()) {
        if (child->GetId().view() != "profile")
            continue;
        // Created unselected because the guid in the document is read only by LoadXml on the next
        // line; selecting now would pick options for the constructor's temporary guid.
        CProfile* profile = CreateProfile(ReadScriptWide(*child, "name"), false);
        profile->LoadXml(*child);
    }
    // Comes last, since the lookup needs the whole list and the options need the loaded guids.
    SetCurrentProfile(ReadScriptWide(root, "current_profile_name"));
    return true;
}

} // namespace game
