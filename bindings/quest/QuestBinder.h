#pragma once
// The quest engine's script interface: the table qe (published in the main state at start-up, before the start
// scripts run, and in each level's state when the level starts) and the mini-game table kminigames (level states
// only).

#include "bindings/Declarer.h"

namespace kx::bindings {

void BindQuestEngine(lua::CLua& lua);
void BindMiniGames(lua::CLua& lua);
// What a level start publishes in the level's state: both tables, each once.
void BindQuest(lua::CLua& lua);
// Hands the quest engine BindQuest for its level starts.
void InstallQuestBinder();

} // namespace kx::bindings
