/*
 * Points the options, profile and record singletons at one saves folder, loads them at start-up
 * and saves the first two again. SavePlayerData writes to the folder that OpenPlayerData has set.
 */
#include "game/player/PlayerData.h"

#include "core/files/FileFunctions.h"
#include "core/files/UserFolders.h"
#include "game/player/SaveNotice.h"
#include "game/player/options/GameOptions.h"
#include "game/player/profiles/ProfileManager.h"
#include "game/player/profiles/SavesFile.h"
#include "game/player/records/RecordTable.h"

namespace game {

std::filesystem::path MakeSavesFolder(const std::filesystem::path& appDataFolder)
{
    if (appDataFolder.empty())
        return {};
    std::filesystem::path folder = appDataFolder / "saves";
    kx::core::CreateOwnerOnlyTree(folder);
    return folder;
}

void OpenPlayerData(const std::filesystem::path& saves, uint32_t windowedWidth, uint32_t windowedHeight)
{
    const std::u16string savesFolder = kx::core::WidePath(saves.string());
    CProfileManager& profiles = CProfileManager::Instance();
    CGameOptions& options = CGameOptions::Instance();
    profiles.SetSavesFolder(savesFolder);
    // Said at the start, before the player plays anything that would not be kept.
    if (std::string reason; !CanWriteFolder(saves.string(), reason))
        NoteSaveFailure(saves.string());
    CSavesFile(kx::core::NarrowPath(savesFolder)).RemoveLeftovers();
    options.SetFolder(savesFolder);
    // Has to come before anything applies the screen mode, because windowed mode takes its size
    // from here.
    options.SetWindowedSize(windowedWidth, windowedHeight);
    options.Load();
    profiles.Load();
    // Selecting a profile applies the options too; these calls cover a load that selects none. A
    // screen mode already in force is not switched again.
    options.ApplyOptionsChanges();
    options.ApplyMusicChanges();
    CRecordTable::Instance().SetFolder(savesFolder);
    CRecordTable::Instance().InitEmpty();
}

bool SavePlayerData()
{
    // Both saves run before the results are combined: joining the calls themselves with && would
    // skip the profiles once the options had failed.
    const bool options = CGameOptions::Instance().Save();
    const bool profiles = CProfileManager::Instance().Save();
    return options && profiles;
}

} // namespace game
