#pragma once
// The player's data as the game's start-up and shut-down handle it: options, profiles and the record table,
// all in the saves folder.

#include <cstdint>
#include <string>

namespace game {

// With saves enabled, in this order: the saves folder of the profiles and the options, the windowed size,
// the options, the profiles (which select the current profile's options), applying the screen mode, cursors
// and volumes, then the record table's folder.
void OpenPlayerData(const std::u16string& savesFolder, uint32_t windowedWidth, uint32_t windowedHeight);
// Writes the options and the profiles; false when either could not be written (each logged).
bool SavePlayerData();

} // namespace game
