#pragma once
// The game layer's script declarations: the table "game" (and "game.misc"). The main state gets the shared part,
// the options, the record table and the global "__QEBindGame", through which a script gives another state the
// shared part with the background sounds and the functions a level needs.

#include "bindings/Declarer.h"

namespace kx::bindings {

// Once, on the main state, after the framework's areas.
void BindGame(lua::CLua& lua);
// What "__QEBindGame" declares on the state of the given host.
void QEBindGame(lua::CLua& lua);

// The declarers, one per bound class or group of functions; each adds what it declares to the table given (the
// functions' text and clip helpers to its "misc").

// On every state that has the game API.
void DeclareTrackManager(NamespaceDeclaration& scope);
void DeclareApp(NamespaceDeclaration& scope);
void DeclareGameQuest(NamespaceDeclaration& scope);
void DeclareProfileAchievementsStats(NamespaceDeclaration& scope);
void DeclareProfile(NamespaceDeclaration& scope);
void DeclareProfileManager(NamespaceDeclaration& scope);
void DeclareCommonFunctions(NamespaceDeclaration& scope);

// On the main state only.
void DeclareGameOptions(NamespaceDeclaration& scope);
void DeclareRecordTable(NamespaceDeclaration& scope);
void DeclareMainFunctions(NamespaceDeclaration& scope);

// On the states that __QEBindGame serves.
void DeclareDificultyConstants(NamespaceDeclaration& scope);
void DeclareBackgroundSounds(NamespaceDeclaration& scope);
void DeclareStateFunctions(NamespaceDeclaration& scope);

} // namespace kx::bindings
