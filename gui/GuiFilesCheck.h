#pragma once
// The slips of gui.xml and guitemplates.xml that no window load names before the player meets them, said once at
// the start, once the pictures are declared: a window id given twice, and a template's picture that resources.xml
// does not declare (the buttons of such a template have no size and vanish).

namespace kx::core {
class CSettingsGroup;
}

namespace kx::gui {

// settings holds the documents as the application read them ("GUI" and "GUITemplates" among its children).
void CheckGuiFiles(const core::CSettingsGroup& settings);

} // namespace kx::gui
