#pragma once
// The player's data as the game's start-up and shut-down handle it: options, profiles and the record table,
// all in the saves folder.

#include <cstdint>
#include <filesystem>

namespace game {

// The saves folder, "saves" in the game's data folder, made owner-only like everything of the player's; empty
// (and nothing made) without a data folder. The one place that names it: the options, profiles and records are
// given it by OpenPlayerData.
std::filesystem::path MakeSavesFolder(const std::filesystem::path& appDataFolder);
// With saves enabled, in this order: the saves folder of the profiles and the options, the windowed size,
// the options, the profiles (which select the current profile's options), applying the screen mode, cursors
// and volumes, then the record table's folder.
void OpenPlayerData(const std::filesystem::path& savesFolder, uint32_t windowedWidth, uint32_t windowedHeight);
// Writes the options and the profiles; false when either could not be written (each logged).
bool SavePlayerData();

} // namespace game
