#pragma once
// The quest engine's widget types in the widget factory: "scene_widget" and "objects_box_widget".

namespace qe {

void RegisterQuestWidgets();

} // namespace qe
