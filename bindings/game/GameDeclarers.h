#pragma once
// The declarers of the "game" table, one per bound class or group of functions, and the "g_<Name>" tables whose
// "Instance" hands scripts the game layer's process-wide objects (never owned by Lua).

#include "script/Bind.h"

namespace kx::bindings {

using kxbind::i::NamespaceDeclaration;

// Each adds what it declares to the table given (the functions' text and clip helpers to its "misc").

// On every state that has the game API.
void DeclareTrackManager(NamespaceDeclaration& game);
void DeclareApp(NamespaceDeclaration& game);
void DeclareGameQuest(NamespaceDeclaration& game);
void DeclareProfileAchievementsStats(NamespaceDeclaration& game);
void DeclareProfile(NamespaceDeclaration& game);
void DeclareProfileManager(NamespaceDeclaration& game);
void DeclareCommonFunctions(NamespaceDeclaration& game);

// On the main state only.
void DeclareGameOptions(NamespaceDeclaration& game);
void DeclareRecordTable(NamespaceDeclaration& game);
void DeclareMainFunctions(NamespaceDeclaration& game);

// On the states that __QEBindGame serves.
void DeclareDificultyConstants(NamespaceDeclaration& game);
void DeclareBackgroundSounds(NamespaceDeclaration& game);
void DeclareStateFunctions(NamespaceDeclaration& game);

template <class T>
T& SingletonOf()
{
    return T::Instance();
}

// The table "g_<Name>" holding "Instance".
template <class T>
void DeclareInstanceTable(NamespaceDeclaration& game, const char* name)
{
    NamespaceDeclaration* holder = kxbind::CHost::CreateNamespaceDeclaration(name);
    holder->AddFunction(kxbind::i::DeclareFunction("Instance", &SingletonOf<T>));
    game.AddNamespace(holder);
}

} // namespace kx::bindings
