/*
 * Start-up points the profile, option and record singletons at one saves folder and loads the
 * options and profiles; shut-down writes those two back. The folder has to be set before either
 * Load, and the options are applied only after the profile load has had its say in them.
 */
#include "game/PlayerData.h"

#include "core/FileFunctions.h"
#include "game/options/GameOptions.h"
#include "game/profiles/ProfileManager.h"
#include "game/profiles/SavesFile.h"
#include "game/records/RecordTable.h"

namespace game {

void OpenPlayerData(const std::u16string& savesFolder, uint32_t windowedWidth, uint32_t windowedHeight)
{
    CProfileManager& profiles = CProfileManager::Instance();
    CGameOptions& options = CGameOptions::Instance();
    profiles.SetSavesFolder(savesFolder);
    CSavesFile(kx::core::NarrowPath(savesFolder)).RemoveLeftovers();
    options.SetFolder(savesFolder);
    options.SetWindowedSize(windowedWidth, windowedHeight);
    options.Load();
    profiles.Load();
    options.ApplyOptionsChanges();
    options.ApplyMusicChanges();
    CRecordTable::Instance().SetFolder(savesFolder);
    CRecordTable::Instance().InitEmpty();
}

bool SavePlayerData()
{
    // Both saves run before the results are combined, so a failed options save does not keep the
    // profiles from being written.
    const bool options = CGameOptions::Instance().Save();
    const bool profiles = CProfileManager::Instance().Save();
    return options && profiles;
}

} // namespace game
