#pragma once
// The player profiles: the list, the current one, and their storage in "saves.xml" with its checksum file in
// the saves folder. Scripts reach the singleton as "g_ProfileManager"; only their Save call writes.

#include "core/settings/Settings.h"
#include "game/player/profiles/Profile.h"
#include "game/player/profiles/SavesFile.h"

#include <list>
#include <string>
#include <string_view>

namespace game {

class CProfileManager : public kx::core::CSettings {
public:
    static CProfileManager& Instance();

    // Tests make their own; the game uses the singleton.
    CProfileManager() = default;

    // Creates the folder (owner-only) when it is missing.
    void SetSavesFolder(const std::u16string& folder);
    const std::u16string& GetSavesFolder() const { return m_savesFolder; }

    // Reads "saves.xml" when its checksum matches and it can be read. A pair that does not match or cannot be
    // read is kept aside, the last good pair is loaded and the corrupt flag is set; without a good pair no
    // profile exists.
    void Load();
    // "saves.xml", then "saves.xml.crc"; false (logged) when they could not be written, or when no saves folder was
    // set (a game that keeps no saves: nothing is written).
    bool Save() const;
    // The profiles of a "saves.xml" document held in memory, checked as the game writes it and read in the same pass
    // (Load's one reading of the file); false when it is not such a document (then no profile exists, and why says
    // what is wrong with it). source names the document the groups were read from.
    bool ReadDocument(const std::string& bytes, std::string_view source = "saves.xml", std::string* why = nullptr);

    CProfile* CreateProfile(const std::u16string& name, bool select);
    void DeleteProfile(const std::u16string& name);
    void Rename(const std::u16string& oldName, const std::u16string& newName);
    void Clear();
    unsigned EnumProfiles() const { return static_cast<unsigned>(m_profiles.size()); }
    const CProfile* GetProfile(unsigned index) const;
    const CProfile* GetProfile(const std::u16string& name) const;
    CProfile* GetCurrentProfile() { return m_current; }
    // Unmatched with profiles listed: the first becomes current without selecting its options.
    void SetCurrentProfile(const std::u16string& name);
    void SetCurrentProfile(unsigned index);

    bool GetCorruptFlag() const { return m_corrupt; }
    void SetCorruptFlag(bool corrupt) { m_corrupt = corrupt; }

private:
    CSavesFile Files() const;
    CProfile* Find(const std::u16string& name);
    void MakeCurrent(CProfile& profile);

    std::list<CProfile> m_profiles;
    // Deleted and cleared profiles, kept out of the list until the manager goes: a script that still holds one
    // changes a profile that nothing saves any more instead of freed memory.
    std::list<CProfile> m_removed;
    CProfile* m_current = nullptr;
    std::u16string m_savesFolder;
    bool m_corrupt = false;
};

} // namespace game
