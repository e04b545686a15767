#pragma once
// The quest engine's widget types in the widget factory: "scene_widget", "objects_box_widget",
// "alpha_image_widget" and "minigame_widget".

namespace qe {

void RegisterQuestWidgets();

} // namespace qe
