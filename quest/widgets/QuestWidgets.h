#pragma once
// The quest engine's widget types in the widget factory: "scene_widget", "objects_box_widget",
// "alpha_image_widget" and "minigame_widget". They are registered before main; a program that refers to this
// function links the registration in.

namespace qe {

void RegisterQuestWidgets();

} // namespace qe
