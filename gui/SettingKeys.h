#pragma once
// The setting names every widget load reads, interned once: each of a screen's widgets asks its group for
// them, and a look-up by key compares handles instead of building and comparing text.

#include "core/settings/SettingsGroup.h"

namespace kx::gui::keys {

inline const core::CSettingsKey Id("id");
inline const core::CSettingsKey X("x");
inline const core::CSettingsKey Y("y");
inline const core::CSettingsKey Width("width");
inline const core::CSettingsKey Height("height");
inline const core::CSettingsKey Color("color");
inline const core::CSettingsKey ToolTipText("tool_tip_text");
inline const core::CSettingsKey Layer("layer");
inline const core::CSettingsKey AbsPos("abs_pos");
inline const core::CSettingsKey Orient("orient");
inline const core::CSettingsKey Flex("flex");
inline const core::CSettingsKey Align("align");
inline const core::CSettingsKey Pack("pack");
inline const core::CSettingsKey Left("left");
inline const core::CSettingsKey Top("top");
inline const core::CSettingsKey Right("right");
inline const core::CSettingsKey Bottom("bottom");
inline const core::CSettingsKey Image("image");
inline const core::CSettingsKey Text("text");
inline const core::CSettingsKey Font("font");
inline const core::CSettingsKey LabelTemplate("label_template");
inline const core::CSettingsKey LabelUnderline("label_underline");
inline const core::CSettingsKey LabelFontScale("label_font_scale");
inline const core::CSettingsKey MultiStringFlag("multi_string_flag");
inline const core::CSettingsKey Justification("justification");

} // namespace kx::gui::keys
