#pragma once
// Typed readers of single values of a settings group, shared by the widget loaders, the quest engine and the
// game layer. A value that is not what its reader expects reads as 0 (with one warning from the group)
// instead of failing the caller; the Read forms change their output only when the value is present.

#include "core/misc/Color.h"
#include "core/misc/Vector.h"
#include "core/settings/SettingsGroup.h"

#include <string>
#include <string_view>

namespace kx::core {

// "#a r g b" (each number as scanf's %i reads it, missing ones 0), else a signed decimal packed 0xAARRGGBB
// limited to the 32-bit signed range; the empty text is the all-zero colour.
graphics::Color ParseColorText(const std::string& text);
// "x y" read as two floats; missing numbers stay 0.
misc::Vector<float> ParseVectorText(const std::string& text);
// Whether the parsers read the whole text as written (empty texts too): what they read of other texts is a guess.
bool IsColorText(std::string_view text);
bool IsVectorText(std::string_view text);

// Colours and vectors that their parser does not read whole are named (ReportUnreadableValue), numbers by the group.
float GetSettingFloat(const CSettingsGroup& group, const CSettingsGroup::Name& name);
void ReadSettingFloat(const CSettingsGroup& group, const CSettingsGroup::Name& name, float& out);
misc::Vector<float> GetSettingVector(const CSettingsGroup& group, const CSettingsGroup::Name& name);
void ReadSettingVector(const CSettingsGroup& group, const CSettingsGroup::Name& name, misc::Vector<float>& out);
graphics::Color GetSettingColor(const CSettingsGroup& group, const CSettingsGroup::Name& name);
// A text of a file converted to wide text (value is group's value of name): one over the 65,534 units a converted
// text may have is empty, and named once with its element (a label's text="..." of 100,000 letters).
std::u16string GetSettingText(const CSettingsGroup& group, std::string_view name, const std::string& value);
// The value converted to wide text; empty when absent.
std::u16string GetSettingString(const CSettingsGroup& group, const CSettingsGroup::Name& name);
void ReadSettingString(const CSettingsGroup& group, const CSettingsGroup::Name& name, std::u16string& out);

} // namespace kx::core
