#pragma once
// The "--version" request: the banners, "version.txt" in the launch folder, and the box.

#include <filesystem>
#include <string>

namespace game {

std::u16string BuildVersionText();

// Writes the text with CR LF line ends; false when the file cannot be written.
bool WriteVersionFile(const std::filesystem::path& file, const std::u16string& text);

} // namespace game
